/*
 * Forks a child, caps its address space just above what it already maps, and runs the work there.
 * The message comes back through a pipe, the verdict through the exit status. The parent drains
 * the pipe before it waits, so a message larger than the pipe holds cannot leave both sides
 * waiting.
 */
#include "LittleMemory.h"

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#define QUENVAR_TEST_ADDRESS_LIMIT 1
#endif

namespace codectest {

Outcome RunWithLittleMemory(const std::function<bool(std::string& message)>& work, int megabytes) {
#ifdef QUENVAR_TEST_ADDRESS_LIMIT
  int channel[2];
  if (pipe(channel) != 0) return {false, "pipe failed"};
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    // 1000 pages of 4096 bytes and 16 megabytes give 4096000 + 16777216 bytes.
    const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (static_cast<rlim_t>(megabytes) << 20);
    const rlimit addressSpace{limit, limit};
    setrlimit(RLIMIT_AS, &addressSpace);
    std::string message;
    const bool succeeded = work(message);
    if (write(channel[1], message.data(), message.size()) < 0) _exit(3);
    _exit(succeeded ? 1 : 0);
  }
  // While the parent held this end open, its read would never see end of file.
  close(channel[1]);
  Outcome outcome;
  char buffer[512];
  ssize_t got = 0;
  while ((got = read(channel[0], buffer, sizeof buffer)) > 0) outcome.message.append(buffer, got);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // The child exits with 0 or 1 after finished work; a signal or status 3 counts as a crash.
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return {false, "crashed: " + outcome.message};
  outcome.succeeded = WEXITSTATUS(status) == 1;
  return outcome;
#else
  (void)megabytes;
  Outcome outcome;
  outcome.succeeded = work(outcome.message);
  return outcome;
#endif
}

}  // namespace codectest

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <thread>

#include "platform/Strings.h"

extern char** environ;

namespace platform {

void LaunchFileManager(const std::wstring& path) {
  // No shell: the path is one argument whatever characters it holds.
  std::string program = "xdg-open";
  std::string argument = ToUtf8(path);
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0) return;
  // Reap the child without making the caller wait for the file manager.
  std::thread([child] { waitpid(child, nullptr, 0); }).detach();
}

}  // namespace platform

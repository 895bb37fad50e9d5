/*
 * Starts a child process and returns its exit code, by CreateProcessW on Windows and by fork and
 * execv elsewhere. When output is wanted, the parent closes its own write end of a pipe, reads
 * until the child's side closes, and only then collects the exit code. Reading comes first because
 * a child that fills the pipe blocks, and waiting for its exit would then never end.
 */
#include "ProgramRunner.h"

#include "platform/Strings.h"

// A cross build names it by its Linux path, which Wine shows as drive Z:.
std::wstring CliProgram() {
  std::wstring path = platform::FromUtf8(QUENVAR_CLI_PATH);
#ifdef _WIN32
  if (path.starts_with(L"/")) path = L"Z:" + path;
#endif
  return path;
}

#ifdef _WIN32
#include <windows.h>

namespace {

// One argument quoted the way the C run-time splits a command line.
std::wstring Quoted(const std::wstring& arg) {
  std::wstring result = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes escape only in front of a quote, so n of them there become 2n + 1: one backslash
    // before a quote turns into three. In front of other characters they stay as they are.
    result.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    result += c;
  }
  result.append(backslashes * 2, L'\\');
  return result + L"\"";
}

}  // namespace

int RunProgram(const std::wstring& program, const std::vector<std::wstring>& args,
               const ProgramRunOptions& options) {
  std::wstring commandLine = Quoted(program);
  for (const std::wstring& arg : args) commandLine += L" " + Quoted(arg);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (options.output) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) return -1;
    // Both ends are created inheritable, but the child needs only the write end.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  }
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer.
  const bool started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, options.output != nullptr,
                                      0, nullptr, nullptr, &startup, &process) != 0;
  // As long as this copy of the write end is open, ReadFile below cannot see the end of the
  // output.
  if (writeEnd) CloseHandle(writeEnd);
  if (!started) {
    if (readEnd) CloseHandle(readEnd);
    return -1;
  }
  if (options.output) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) options.output->append(buffer, got);
    CloseHandle(readEnd);
  }
  const DWORD wait = options.timeoutSeconds > 0 ? static_cast<DWORD>(options.timeoutSeconds) * 1000 : INFINITE;
  bool ended = WaitForSingleObject(process.hProcess, wait) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(process.hProcess, 1);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ended ? static_cast<int>(code) : -1;
}

#else
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr uid_t kNobody = 65534;
}  // namespace

int RunProgram(const std::wstring& program, const std::vector<std::wstring>& args,
               const ProgramRunOptions& options) {
  std::vector<std::string> narrow = {platform::ToUtf8(program)};
  for (const std::wstring& arg : args) narrow.push_back(platform::ToUtf8(arg));
  std::vector<char*> argv;
  // The pointers lead into the strings of narrow, which must be complete by now: growing it could
  // move them.
  for (std::string& arg : narrow) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int pipeEnds[2] = {-1, -1};
  if (options.output && pipe(pipeEnds) != 0) return -1;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (options.output) {
      dup2(pipeEnds[1], STDOUT_FILENO);
      close(pipeEnds[0]);
      close(pipeEnds[1]);
    }
    // The group changes first, because after setuid the process has lost the right to change it.
    if (options.withoutRoot && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(126);
    // The alarm outlives exec and ends the program, unless it handles it, which ours does not.
    if (options.timeoutSeconds > 0) alarm(static_cast<unsigned>(options.timeoutSeconds));
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (options.output) {
    close(pipeEnds[1]);
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) options.output->append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
  }
  int status = 0;
  // A program ended by a signal, the alarm's included, has no exit code and gives -1.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

#endif

/*
 * Starts a program directly, waits for it and returns its exit code, with one implementation for
 * Windows and one for POSIX systems. Windows takes a single command line, so the arguments are
 * quoted and joined; elsewhere they go to the child as an array of UTF-8 strings.
 */
#include "ProgramRunner.h"

#include "platform/Strings.h"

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
    // Backslashes are special only before a quote: there they are doubled and one more escapes the
    // quote, so two and a quote become five and a quote.
    result.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    result += c;
  }
  // Doubled, or the last one would escape the closing quote.
  result.append(backslashes * 2, L'\\');
  return result + L"\"";
}

}  // namespace

int RunProgram(const std::wstring& program, const std::vector<std::wstring>& args) {
  std::wstring commandLine = Quoted(program);
  for (const std::wstring& arg : args) commandLine += L" " + Quoted(arg);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return -1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

#else
#include <sys/wait.h>
#include <unistd.h>

int RunProgram(const std::wstring& program, const std::vector<std::wstring>& args) {
  std::vector<std::string> narrow = {platform::ToUtf8(program)};
  for (const std::wstring& arg : args) narrow.push_back(platform::ToUtf8(arg));
  std::vector<char*> argv;
  // Pointers are taken once narrow is full, since growing it could move the strings.
  for (std::string& arg : narrow) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    // execv returns only on failure; _exit then ends the child without running the parent's exit
    // handlers.
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

#endif

#pragma once
// Starts a program with arguments passed as they are (no shell) and waits for its exit
// code; -1 when it cannot be started, or did not end by itself in time.
#include <string>
#include <vector>

struct ProgramRunOptions {
  std::string* output = nullptr;  // receives what the program writes to its standard output
  int timeoutSeconds = 0;         // 0: waits as long as it runs; else it is ended then
  // POSIX: a test that runs as root starts the program as the user nobody, for whom file
  // permissions hold (root reads every file). Its files must then be open to others.
  bool withoutRoot = false;
};

int RunProgram(const std::wstring& program, const std::vector<std::wstring>& args,
               const ProgramRunOptions& options = {});

// The quenvar-cli this build made.
std::wstring CliProgram();

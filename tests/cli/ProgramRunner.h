#pragma once
// Starts a program with arguments passed as they are (no shell) and waits for its exit
// code; -1 when it cannot be started.
#include <string>
#include <vector>

int RunProgram(const std::wstring& program, const std::vector<std::wstring>& args);

#pragma once
#include <string>

// The whole life of the program: start-up, the main window, the message loop and the
// shutdown. `commandLine` is the command-line tail, one unsplit path or nothing;
// `showCommand` the show state the program was started with. Returns the exit code:
// 1 after a normal close, 0 when the main window cannot be created.
int RunQuenvar(const std::wstring& commandLine, int showCommand);

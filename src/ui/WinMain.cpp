/*
 * Passes the command-line tail on, with empty text standing in for null.
 */
#include <windows.h>

#include "ui/QuenvarProgram.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int showCommand) {
  return RunQuenvar(commandLine != nullptr ? commandLine : L"", showCommand);
}

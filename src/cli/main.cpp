// quenvar-cli: converts every picture of a folder from the command line.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliRun.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

// Built with -municode: the arguments arrive as UTF-16, so any file name gets through.
int wmain(int argc, wchar_t** argv) {
  SetConsoleOutputCP(CP_UTF8);
  const std::vector<std::wstring> args(argv + 1, argv + argc);
  return RunQuenvarCli(args, {std::cout, std::cerr, _isatty(_fileno(stderr)) != 0, true});
}
#else
#include <malloc.h>
#include <unistd.h>

#include "platform/Strings.h"

// Every file needs picture buffers of many megabytes. By default an arena hands them
// back to the system after each file and faults them in again, page by page, for the
// next one, which costs as much as decoding a PNG. Arenas that keep their memory and
// serve buffers up to 32 MB themselves reuse the same pages; each thread that converts
// files keeps its own, so threads converting at once do not queue for one.
void KeepPictureMemoryBetweenFiles() {
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

int main(int argc, char** argv) {
  KeepPictureMemoryBetweenFiles();
  std::vector<std::wstring> args;
  for (int i = 1; i < argc; ++i) args.push_back(platform::FromUtf8(argv[i]));
  return RunQuenvarCli(args, {std::cout, std::cerr, isatty(STDERR_FILENO) != 0, true});
}
#endif

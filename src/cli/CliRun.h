#pragma once
// quenvar-cli without its process entry: parses the arguments, fills a settings store,
// runs one conversion on a job processor, waits for it and reports.
#include <ostream>
#include <string>
#include <vector>

struct CliConsole {
  std::ostream& out;         // per-file lines and the summary
  std::ostream& err;         // usage errors and the progress bar
  bool errIsTerminal;        // draw the progress bar
  bool watchInterrupt;       // Ctrl+C cancels the run
};

// Exit status: 0 when no picture failed, 1 when a file could not be read, a picture failed
// to convert or save, or a folder could not be listed, 2 for a usage error.
int RunQuenvarCli(const std::vector<std::wstring>& args, const CliConsole& console);

#pragma once
// quenvar-cli run in this process: its exit status and what it wrote to each stream.
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliRun.h"

struct CliResult {
  int exitCode;
  std::string out;
  std::string err;
};

inline CliResult RunCli(const std::vector<std::wstring>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = RunQuenvarCli(args, {out, err, false, false});
  return {code, out.str(), err.str()};
}

#pragma once
// Work done in a child process whose address space may grow by only a little: code that
// allocates for a claim before checking it, or holds far more than the picture needs,
// fails there with an out-of-memory message instead of passing unnoticed.
#include <functional>
#include <string>

namespace codectest {

struct Outcome {
  bool succeeded = false;
  std::string message;  // what the work reported, or why the child did not finish
};

// Runs work, which returns whether it succeeded and may set a message, with room for
// `megabytes` more than the process holds now. Where that cannot be set up (Windows,
// sanitizer builds) the work runs here, unlimited.
Outcome RunWithLittleMemory(const std::function<bool(std::string& message)>& work, int megabytes);

}  // namespace codectest

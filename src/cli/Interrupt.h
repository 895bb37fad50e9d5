#pragma once
// Ctrl+C for the command line: while a watch is on, an interrupt calls the given
// function on a thread of its own instead of ending the process.
#include <functional>

class InterruptWatch {
 public:
  explicit InterruptWatch(std::function<void()> onInterrupt);
  ~InterruptWatch();  // ends the watch; the default handling comes back
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;
};

#pragma once
// The command line's progress bar: one line on the terminal, redrawn in place, showing
// files begun of files found and the time since the run started.
#include <chrono>
#include <mutex>
#include <ostream>

#include "engine/ProgressIndicator.h"

class TerminalProgress : public ProgressIndicator {
 public:
  // `enabled` false makes every call a no-op (quiet, or the stream is no terminal).
  TerminalProgress(std::ostream& stream, bool enabled);

  void SetRange(int minimum, int maximum) override;
  void SetPosition(int position) override;

  // Removes the bar so a line of text can be written; the next position redraws it.
  void Clear();

 private:
  void Draw();  // under lock_

  std::ostream& stream_;
  const bool enabled_;
  const std::chrono::steady_clock::time_point start_;
  std::mutex lock_;
  int maximum_ = 0;
  int position_ = 0;
  bool shown_ = false;
};

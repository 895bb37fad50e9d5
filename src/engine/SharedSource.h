#pragma once
// A source as loaded once for the outputs of a run whose loads need the same thing (one
// decode, or the JPEG file kept for its DCT data). Each of those outputs holds it until
// its write takes its picture, or until it ends without writing: a write takes a copy
// while other outputs still hold it, and the loaded source itself when it is the last.
#include <mutex>

#include "engine/ConversionOutcome.h"
#include "engine/LoadedSource.h"

class SharedSource {
 public:
  // The load's outcome: the file loaded and its times, or why it could not be.
  ConversionOutcome outcome;
  bool loaded = false;
  // Read by the outputs' turns; a write takes it through TakeForWrite.
  LoadedSource source;

  // Counts one more output holding it; before it is handed to any thread.
  void AddUser() { ++users_; }
  // The source for one output's write, which lets it go.
  LoadedSource TakeForWrite() {
    std::lock_guard guard(lock_);
    if (--users_ == 0) return std::move(source);
    return source;
  }
  // For an output that ends without writing.
  void Release() {
    std::lock_guard guard(lock_);
    if (--users_ == 0) source = LoadedSource();
  }

 private:
  std::mutex lock_;
  int users_ = 0;
};

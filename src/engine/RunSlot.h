#pragma once
// A front end's cancel token and the run it started last.
//
// Every run remembers the generation it was started in; a cancel moves the generation
// on, and from then on no job or file of an older generation begins anything. This
// keeps a cancel that arrives while the listing still posts jobs from reviving the run,
// and lets the worker's waits (for room to begin a file) end at once: Cancel wakes them.
//
// The slot holds the last run until the next run takes its place or the front end
// lets it go; either waits first for the files that run has under way.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

struct ConversionRun;

class RunSlot {
 public:
  RunSlot() = default;
  // Lets the last run go; its files under way are finished first.
  ~RunSlot() { Release(); }
  RunSlot(const RunSlot&) = delete;
  RunSlot& operator=(const RunSlot&) = delete;

  uint32_t Generation() const { return generation_.load(); }
  bool IsCurrent(uint32_t generation) const { return generation_.load() == generation; }

  // Any thread: no file of a run started before this begins afterwards.
  void Cancel();

  // Worker: `run` takes the place of the last run, once that run's files under way
  // are written and reported.
  void Replace(std::shared_ptr<ConversionRun> run);

  // Returns once the files the last run has under way are written and reported, and
  // lets the run go.
  void Release() { Replace(nullptr); }

 private:
  std::atomic<uint32_t> generation_{0};
  std::mutex lock_;  // guards run_
  std::shared_ptr<ConversionRun> run_;
};

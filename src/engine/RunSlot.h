#pragma once
// A front end's cancel token and the run it started last.
//
// Every run remembers the generation it was started in; a cancel moves the generation
// on, and from then on no job or file of an older generation begins anything. This
// keeps a cancel that arrives while the listing still posts jobs from reviving the run,
// and lets the worker's waits (for room to begin a file) end at once: Cancel wakes them.
//
// The slot holds the last run until the next run takes its place or the front end
// lets it go; either waits first for the files that run has under way, a cancelled run's
// only for as long as the slot's patience: a run whose files the system still holds up
// then is abandoned (FilePipeline::FinishAfterCancel) and kept, never destroyed, since its
// threads may never come back.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

struct ConversionRun;

// How long a cancelled run's files under way are waited for: the time a file of a slow
// disk or share takes to come back, and short enough that Cancel and Ctrl+C still end a
// run whose file the system holds up.
inline constexpr std::chrono::milliseconds kPatienceAfterCancel{3000};

class RunSlot {
 public:
  explicit RunSlot(std::chrono::milliseconds patienceAfterCancel = kPatienceAfterCancel)
      : patienceAfterCancel_(patienceAfterCancel) {}
  // Lets the last run go; its files under way are finished first.
  ~RunSlot() { Release(); }
  RunSlot(const RunSlot&) = delete;
  RunSlot& operator=(const RunSlot&) = delete;

  uint32_t Generation() const { return generation_.load(); }
  bool IsCurrent(uint32_t generation) const { return generation_.load() == generation; }

  // Any thread: no file of a run started before this begins afterwards.
  void Cancel();

  // Worker: `run` takes the place of the last run, once that run's files under way
  // are written and reported (or, cancelled, given up on).
  void Replace(std::shared_ptr<ConversionRun> run);

  // Returns once the files the last run has under way are written and reported (or,
  // cancelled, given up on), and lets the run go.
  void Release() { Replace(nullptr); }

 private:
  const std::chrono::milliseconds patienceAfterCancel_;
  std::atomic<uint32_t> generation_{0};
  std::mutex lock_;  // guards run_
  std::shared_ptr<ConversionRun> run_;
};

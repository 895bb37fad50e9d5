#pragma once
// What a front end (the control bar, the command-line converter) uses to start and
// cancel conversion runs on its job processor. It owns the runs' cancel token and the
// run started last (RunSlot); each run owns the threads that convert its files.
#include <set>
#include <string>
#include <vector>

#include "engine/ConversionPool.h"
#include "engine/ConversionRun.h"
#include "engine/MemoryEstimate.h"
#include "settings/SettingsStore.h"

class ConversionControl {
 public:
  // Each run converts up to `filesAtOnce` files at the same time, as long as the memory
  // they are expected to need stays within `memoryBudget` bytes (0: no limit). A
  // cancelled run's files under way are waited for `patienceAfterCancel` (RunSlot).
  ConversionControl(JobProcessor& processor, ProgressIndicator& progressBar, ProgressListener& listener,
                    FileOutcomeObserver* observer = nullptr, int filesAtOnce = DefaultFilesAtOnce(),
                    uint64_t memoryBudget = DefaultMemoryBudget(),
                    std::chrono::milliseconds patienceAfterCancel = kPatienceAfterCancel)
      : runs_(patienceAfterCancel), links_{processor, progressBar, listener, runs_, filesAtOnce, memoryBudget, observer} {}

  // Posts a ConvertJob at level 1. The run takes its settings from `store` when the
  // job starts; IncludingSubfolders is taken now. `chosenFiles` limits the run to those
  // files of the source folder (ConvertJob). The store's settings are the run's first
  // output, then each of `furtherOutputs` in order, snapshots taken now: every source is
  // read once and written by each output (the caller has checked OutputsProblem).
  void Start(SettingsStore& store, std::set<std::wstring> chosenFiles = {},
             std::vector<SettingsStore> furtherOutputs = {});

  // The Cancel command: Stop, then sets the bar to 0 and tells the listener.
  void Cancel();

  // Cancels without a word to the bar or the listener (the window is closing): drops
  // every queued job of the run, no file begins afterwards and the files under way
  // finish. A listing still under way posts nothing more, and no job of the cancelled
  // run does anything afterwards.
  void Stop();

  // Returns once the files under way are written and reported (after a cancel they
  // still are when the listener hears of it, unless the system holds one up past the
  // patience: then it is reported as failed), and lets the last run go.
  void FinishFilesUnderWay() { runs_.Release(); }

 private:
  RunSlot runs_;
  const RunLinks links_;
};

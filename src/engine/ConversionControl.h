#pragma once
// What a front end (the control bar, the command-line converter) uses to start and
// cancel conversion runs on its job processor.
#include "engine/ConversionPool.h"
#include "engine/ConversionRun.h"
#include "settings/SettingsStore.h"

class ConversionControl {
 public:
  // Each run converts up to `filesAtOnce` files at the same time.
  ConversionControl(JobProcessor& processor, ProgressIndicator& progressBar, ProgressListener& listener,
                    FileOutcomeObserver* observer = nullptr, int filesAtOnce = DefaultFilesAtOnce())
      : pool_(filesAtOnce), links_{processor, progressBar, listener, generation_, pool_, observer} {}

  // Posts a ConvertJob at level 1. The run takes its settings from `store` when the
  // job starts; IncludingSubfolders is taken now.
  void Start(SettingsStore& store);

  // The Cancel command: drops every queued job of the run (the files under way
  // finish), sets the bar to 0 and tells the listener. A listing still under way
  // posts nothing more, and no job of the cancelled run does anything afterwards.
  void Cancel();

  // Returns once the files under way are written and reported: after a cancel they
  // still are when the listener hears of it.
  void FinishFilesUnderWay() { pool_.WaitIdle(); }

 private:
  RunGeneration generation_;
  ConversionPool pool_;
  const RunLinks links_;
};

#pragma once
// What a front end (the control bar, the command-line converter) uses to start and
// cancel conversion runs on its job processor.
#include "engine/ConversionRun.h"
#include "settings/SettingsStore.h"

class ConversionControl {
 public:
  ConversionControl(JobProcessor& processor, ProgressIndicator& progressBar, ProgressListener& listener,
                    FileOutcomeObserver* observer = nullptr)
      : links_{processor, progressBar, listener, generation_, observer} {}

  // Posts a ConvertJob at level 1. The run takes its settings from `store` when the
  // job starts; IncludingSubfolders is taken now.
  void Start(SettingsStore& store);

  // The Cancel command: drops every queued job of the run (the file under way
  // finishes), sets the bar to 0 and tells the listener. A listing still under way
  // posts nothing more, and no job of the cancelled run does anything afterwards.
  void Cancel();

 private:
  RunGeneration generation_;
  const RunLinks links_;
};

#pragma once
// What the jobs of one conversion run share: where they report, its outputs (each with
// its options taken from one snapshot of its store, and its rename template), its file
// counts and the files under way.
//
// Who owns what, and on which thread it lives:
// - The front end (the main window, the command-line converter) owns the JobProcessor,
//   whose one worker runs every job in turn, and the ConversionControl, which owns the
//   RunSlot: the cancel token of its runs and the run started last.
// - A run is made by its ConvertJob on the worker and shared by the jobs it posts and by
//   the slot. The slot lets it go only after its files under way are written, when the
//   next run takes its place or the front end ends its runs.
// - The run owns its FilePipeline, and the pipeline owns the ConversionPool whose
//   threads convert the run's files: the threads end when the run ends, after every file
//   begun, and a task holds nothing of the run's lifetime. So the run outlives its tasks.
// - The counts and the templates are touched by the jobs one at a time on the worker,
//   and by the files under way only in their turns (FilePipeline), so they need no lock.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ConversionOptions.h"
#include "engine/ConversionOutcome.h"
#include "engine/FilePipeline.h"
#include "engine/JobProcessor.h"
#include "engine/ProgressIndicator.h"
#include "engine/ProgressListener.h"
#include "engine/RunOutputs.h"
#include "engine/RunSlot.h"

// The parts of a front end that a run talks to; all outlive the run.
struct RunLinks {
  JobProcessor& processor;
  ProgressIndicator& progressBar;
  ProgressListener& listener;
  RunSlot& runs;
  int filesAtOnce = 1;  // the most files a run converts at once
  uint64_t memoryBudget = 0;  // bytes the files under way may be expected to need; 0: no limit
  FileOutcomeObserver* observer = nullptr;  // per-file outcomes; the window passes none
};

struct ConversionRun {
  ConversionRun(const RunLinks& links, uint32_t generation) : links(links), generation(generation) {}

  bool IsCancelled() const { return !links.runs.IsCurrent(generation); }

  const RunLinks links;
  const uint32_t generation;
  std::vector<RunOutput> outputs;  // at least one; the first is the front end's own settings
  bool navigateAfterConversion = false;  // opens the first output's destination
  std::wstring sourceRoot;
  int filesFound = 0;
  int filesStarted = 0;
  FilePipeline files{*this, links.filesAtOnce};  // last: its threads end first
};

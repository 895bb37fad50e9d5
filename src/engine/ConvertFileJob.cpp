/*
 * Takes one listed file from the cancel check through the memory estimate and the wait for room to
 * the run's pipeline, which converts it on another thread.
 */
#include "engine/ConvertFileJob.h"

#include "engine/MemoryEstimate.h"

std::vector<ConversionOptions> ConvertFileJob::OutputsOptions() const {
  std::vector<ConversionOptions> options;
  for (const RunOutput& output : run_->outputs) options.push_back(output.options);
  return options;
}

void ConvertFileJob::Run() {
  if (run_->IsCancelled()) return;
  // Judged only where it can hold a file back.
  const RunLinks& links = run_->links;
  const std::wstring path = run_->sourceRoot + relativeFolder_ + L"/" + fileName_;
  // The lambda owns copies of the options and path, so it needs nothing from this job.
  const uint64_t memory =
      regularFile_ && links.memoryBudget != 0 && links.filesAtOnce > 1
          ? run_->files.ReadAhead(path, [outputs = OutputsOptions(), path] { return EstimateConversionMemory(outputs, path); })
          : 0;
  if (!run_->files.WaitForRoom(memory)) return;
  const std::optional<size_t> number = run_->files.Begin(relativeFolder_, fileName_, regularFile_, memory);
  if (!number) return;  // cancelled meanwhile: this file never begins
  // Counted only once Begin gave a number, so a file that a cancel stopped never moves the bar.
  ++run_->filesStarted;
  run_->links.progressBar.SetPosition(run_->filesStarted);
  run_->files.Submit(*number);
}

#include "engine/ConvertFileJob.h"

#include "engine/ConvertOneFile.h"

void ConvertFileJob::Run() {
  if (run_->IsCancelled()) return;
  ++run_->filesStarted;
  run_->links.progressBar.SetPosition(run_->filesStarted);

  ConversionOutcome outcome;
  ConvertOneFile(run_->options, run_->nameTemplate, run_->sourceRoot, relativeFolder_, fileName_, &outcome);
  if (run_->links.observer) {
    run_->links.observer->OnFileDone(run_->sourceRoot + relativeFolder_ + L"/" + fileName_, outcome);
  }
}

#include "engine/ConvertFileJob.h"

void ConvertFileJob::Run() {
  if (run_->IsCancelled()) return;
  run_->files.WaitForRoom();
  // A cancel while the run waited for room: this file never starts.
  if (run_->IsCancelled()) return;
  ++run_->filesStarted;
  run_->links.progressBar.SetPosition(run_->filesStarted);

  const size_t number = run_->files.Begin(relativeFolder_, fileName_);
  run_->links.pool.Submit([run = run_, number] { run->files.Convert(number); });
}

#include "engine/FinishJob.h"

#include "platform/FileManager.h"

void FinishJob::Run() {
  if (run_->IsCancelled()) return;
  run_->links.listener.OnFinished();
  if (run_->navigateAfterConversion) platform::OpenInFileManager(run_->options.destPath);
}

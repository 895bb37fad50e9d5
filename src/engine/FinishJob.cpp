#include "engine/FinishJob.h"

#include "engine/EnginePaths.h"
#include "platform/FileManager.h"

void FinishJob::Run() {
  if (run_->IsCancelled()) return;
  run_->files.WaitUntilDone();
  // A cancel while the last files were written: the cancel has told the listener.
  if (run_->IsCancelled()) return;
  run_->links.listener.OnFinished();
  if (run_->navigateAfterConversion) {
    platform::OpenInFileManager(DestinationFolder(run_->outputs.front().options.destPath, run_->sourceRoot));
  }
}

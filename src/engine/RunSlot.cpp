#include "engine/RunSlot.h"

#include <utility>
#include <vector>

#include "engine/ConversionRun.h"

void RunSlot::Cancel() {
  generation_.fetch_add(1);
  std::shared_ptr<ConversionRun> run;
  {
    std::lock_guard guard(lock_);
    run = run_;
  }
  if (run) run->files.WakeForCancel();
}

namespace {

// Abandoned runs, whose threads the system holds up: the runs must outlive threads that
// may never end, so they are never destroyed. The process ends without waiting for them.
void KeepForever(std::shared_ptr<ConversionRun> run) {
  static std::mutex lock;
  static auto* const kept = new std::vector<std::shared_ptr<ConversionRun>>();
  std::lock_guard guard(lock);
  kept->push_back(std::move(run));
}

}  // namespace

void RunSlot::Replace(std::shared_ptr<ConversionRun> run) {
  std::shared_ptr<ConversionRun> last;
  {
    std::lock_guard guard(lock_);
    last = std::exchange(run_, std::move(run));
  }
  if (!last) return;
  last->files.WaitUntilDone();
  if (last->IsCancelled() && !last->files.FinishAfterCancel(patienceAfterCancel_)) KeepForever(std::move(last));
}

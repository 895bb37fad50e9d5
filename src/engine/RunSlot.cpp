/*
 * Cancel moves the generation on before it wakes the waits; Replace waits outside the lock, so
 * Cancel is not held up by files under way.
 */
#include "engine/RunSlot.h"

#include <utility>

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

void RunSlot::Replace(std::shared_ptr<ConversionRun> run) {
  std::shared_ptr<ConversionRun> last;
  {
    std::lock_guard guard(lock_);
    last = std::exchange(run_, std::move(run));
  }
  if (last) last->files.WaitUntilDone();
}

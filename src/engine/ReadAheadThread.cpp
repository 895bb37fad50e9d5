/*
 * Hands one read at a time to a background thread and waits for its answer in short steps.
 * Request, answer and flags are guarded by one lock, and one condition variable signals both
 * directions.
 */
#include "engine/ReadAheadThread.h"

#include <chrono>
#include <thread>

namespace {
// How often a wait for a read looks whether the run has been cancelled.
constexpr auto kCancelPoll = std::chrono::milliseconds(50);
}  // namespace

ReadAheadThread::~ReadAheadThread() {
  bool heldUp = false;
  {
    std::lock_guard guard(shared_->lock);
    shared_->ending = true;
    heldUp = shared_->reading;
    shared_->changed.notify_all();
  }
  if (!thread_.joinable()) return;
  // Joining would block until the read returns; the detached thread's own shared_ptr keeps the
  // state alive.
  if (heldUp) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

std::optional<uint64_t> ReadAheadThread::Run(std::function<uint64_t()> read, const std::function<bool()>& cancelled) {
  if (!thread_.joinable()) thread_ = std::thread(&ReadAheadThread::Loop, shared_);
  std::unique_lock guard(shared_->lock);
  shared_->answer.reset();
  shared_->request = std::move(read);
  shared_->changed.notify_all();
  while (!shared_->changed.wait_for(guard, kCancelPoll, [this] { return shared_->answer.has_value(); })) {
    // Asked with the lock held, so `cancelled` must not call back into this object.
    if (cancelled()) return std::nullopt;
  }
  return shared_->answer;
}

void ReadAheadThread::Loop(std::shared_ptr<Shared> shared) {
  std::unique_lock guard(shared->lock);
  for (;;) {
    shared->changed.wait(guard, [&] { return shared->ending || shared->request; });
    if (shared->ending) return;  // a read asked for and no longer waited for is not begun
    std::function<uint64_t()> read = std::move(shared->request);
    // A moved-from function may still test as set, which would start another read.
    shared->request = nullptr;
    shared->reading = true;
    guard.unlock();
    const uint64_t answer = read();
    // Frees what the read captured outside the lock and before the answer is published.
    read = nullptr;
    guard.lock();
    shared->reading = false;
    shared->answer = answer;
    shared->changed.notify_all();
  }
}

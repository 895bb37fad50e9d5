#include "engine/ConversionPool.h"

#include <algorithm>

#include "imaging/picture/RowBands.h"

namespace {
constexpr int kMostFilesAtOnceByDefault = 16;
}

int DefaultFilesAtOnce() {
  // The core count may be reported as 0 when unknown, which becomes 1; 32 becomes 16.
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, kMostFilesAtOnceByDefault);
}

ConversionPool::ConversionPool(int threads) : size_(std::max(threads, 1)) {}

ConversionPool::~ConversionPool() {
  {
    std::lock_guard guard(lock_);
    ending_ = true;
    changed_.notify_all();
  }
  // Joined after lock_ is released, since the threads need it to drain the queue.
  for (std::thread& thread : threads_) thread.join();
}

void ConversionPool::Submit(std::function<void()> task) {
  std::lock_guard guard(lock_);
  tasks_.push_back(std::move(task));
  if (threads_.empty()) {
    for (int i = 0; i < size_; ++i) threads_.emplace_back(&ConversionPool::ThreadLoop, this);
  }
  changed_.notify_all();
}

void ConversionPool::ThreadLoop() {
  std::unique_lock guard(lock_);
  for (;;) {
    changed_.wait(guard, [this] { return ending_ || !tasks_.empty(); });
    if (tasks_.empty()) return;  // ending, and nothing left to run
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    ++running_;
    guard.unlock();
    {
      // The helpers that split a file's rows leave this thread's core to it.
      const imaging::BusyWithFile busy;
      task();
      task = nullptr;
    }  // whatever the task holds goes before the pool counts it as done
    guard.lock();
    --running_;
    changed_.notify_all();
  }
}

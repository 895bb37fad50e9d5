#include "engine/JobProcessor.h"

#include "platform/DebugTrace.h"

JobProcessor::~JobProcessor() {
  for (auto& queue : queues_) {
    for (Job* job : queue) Discard(job);
  }
}

void JobProcessor::Discard(Job* job) {
  if (job->deleteAfterRun) delete job;
}

void JobProcessor::Post(int level, Job* job) {
  if (!job) return;
  {
    std::lock_guard guard(lock_);
    const bool refused = (stopping_ && job != this) || level < 0 || level >= kLevels;
    if (!refused) {
      queues_[level].push_back(job);
      wakeSignalled_ = true;
      wakeEvent_.notify_one();
      return;
    }
  }
  if (job != this) Discard(job);
}

void JobProcessor::CancelAll() {
  std::deque<Job*> dropped;
  {
    std::lock_guard guard(lock_);
    for (auto& queue : queues_) {
      dropped.insert(dropped.end(), queue.begin(), queue.end());
      queue.clear();
    }
    wakeSignalled_ = true;
    wakeEvent_.notify_one();
  }
  // Destroyed outside the lock: a job's destructor may be arbitrary code.
  for (Job* job : dropped) Discard(job);
}

void JobProcessor::Start() {
  if (!worker_.joinable()) worker_ = std::thread(&JobProcessor::WorkerLoop, this);
}

void JobProcessor::Stop() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  // Level 0 carries no other job, so the worker ends right after the job it is running;
  // jobs still queued at levels 1 and 2 are dropped unrun with the processor.
  Post(0, this);
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

Job* JobProcessor::PopNext() {
  for (auto& queue : queues_) {
    if (!queue.empty()) {
      Job* job = queue.front();
      queue.pop_front();
      return job;
    }
  }
  return nullptr;
}

void JobProcessor::WorkerLoop() {
  for (;;) {
    Job* job = nullptr;
    {
      std::unique_lock guard(lock_);
      job = PopNext();
      // Cleared under the same lock that Post and CancelAll hold while they set it, so
      // a post that arrives after this point leaves it set and the wait below returns.
      wakeSignalled_ = false;
    }
    if (job) {
      job->Run();
      if (job == this) break;
      if (job->deleteAfterRun) delete job;
      continue;
    }
    platform::DebugTrace(L"wait time = -1");
    std::unique_lock guard(lock_);
    wakeEvent_.wait(guard, [this] { return wakeSignalled_; });
  }
}

#pragma once
// One worker thread fed by three FIFO queues: level 0 is served before level 1, level 1
// before level 2, and within a level jobs run in the order they were posted. Jobs run
// one at a time and never pre-empt each other.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/Job.h"

class JobProcessor : public Job {
 public:
  static constexpr int kLevels = 3;

  JobProcessor() : Job(false) {}
  // Drops whatever is still queued, unrun. Stop must have been called if Start was.
  ~JobProcessor() override;

  // Queues `job` at `level` (0, 1 or 2) and wakes the worker. Callable from any thread,
  // jobs included. Refused once Stop has begun, except for the processor itself (the
  // quit marker). A refused job that asked to be deleted is deleted.
  void Post(int level, Job* job);

  // Empties every queue; a job running now finishes normally.
  void CancelAll();

  void Start();

  // Refuses further posts, queues the quit marker at level 0, and returns
  // once the worker has finished its current job and ended.
  void Stop();

 private:
  void WorkerLoop();
  Job* PopNext();  // under lock_
  static void Discard(Job* job);

  std::mutex lock_;
  std::deque<Job*> queues_[kLevels];
  std::condition_variable wakeEvent_;
  bool wakeSignalled_ = false;  // manual-reset: set by Post/CancelAll, cleared by the worker
  bool stopping_ = false;
  std::thread worker_;
};

#pragma once
// The threads that convert the files of one run beneath the job processor's one worker;
// the run's FilePipeline owns it, so it lives exactly as long as the run. Tasks start in
// the order they were submitted. The threads start with the first task, on the thread
// that submits it (the worker), and so take over its signal mask.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// How many files a run converts at once unless told otherwise: one per core, at most 16.
int DefaultFilesAtOnce();

class ConversionPool {
 public:
  explicit ConversionPool(int threads);
  // Runs every task still queued, then ends the threads.
  ~ConversionPool();

  ConversionPool(const ConversionPool&) = delete;
  ConversionPool& operator=(const ConversionPool&) = delete;

  int Size() const { return size_; }
  void Submit(std::function<void()> task);

 private:
  void ThreadLoop();

  const int size_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  int running_ = 0;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

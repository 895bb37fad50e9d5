#pragma once
// The thread on which the worker reads files before it begins them (their memory
// estimates), one read at a time, so that a cancel can end the worker's wait for a read
// that the system holds up (a hung network share, a dying disk). What the thread uses is
// shared with it, so it may outlive its owner while a read is held up: the owner then
// lets it go, and it ends by itself once that read comes back. Otherwise the owner ends it.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class ReadAheadThread {
 public:
  ReadAheadThread() = default;
  ~ReadAheadThread();
  ReadAheadThread(const ReadAheadThread&) = delete;
  ReadAheadThread& operator=(const ReadAheadThread&) = delete;

  // Runs `read`, which must own everything it uses, on the thread and answers it; nothing
  // once `cancelled`, asked every few dozen milliseconds while the read is under way, says
  // so. The thread starts with the first read, on the caller's thread, and so takes over
  // its signal mask.
  std::optional<uint64_t> Run(std::function<uint64_t()> read, const std::function<bool()>& cancelled);

 private:
  struct Shared {
    std::mutex lock;
    std::condition_variable changed;
    std::function<uint64_t()> request;
    std::optional<uint64_t> answer;
    bool reading = false;
    bool ending = false;
  };
  static void Loop(std::shared_ptr<Shared> shared);

  const std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::thread thread_;
};

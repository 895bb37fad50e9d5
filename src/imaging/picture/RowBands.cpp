#include "imaging/picture/RowBands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace imaging {
namespace {

// Below this many bytes of rows a band costs more to hand over than it saves.
constexpr uint64_t kLeastBandBytes = uint64_t{256} << 10;
// Bands per core: enough that a thread that took a slow band does not hold up the end.
constexpr uint32_t kBandsPerCore = 2;

// The cores this process may run on: the ones its affinity allows, where it is known.
int UsableCores() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// One call of ForEachRowBand; lives on its caller's stack until all its bands ended.
struct Job {
  const std::function<void(uint32_t, uint32_t)>* work = nullptr;
  uint32_t rows = 0;
  uint32_t bandRows = 0;
  uint32_t bands = 0;
  uint32_t next = 0;     // the next band to take
  uint32_t running = 0;  // bands taken and not ended
  std::exception_ptr failure;
};

class Helpers {
 public:
  // Never destroyed: its threads wait for work until the process ends.
  static Helpers& Shared() {
    static Helpers* helpers = new Helpers();
    return *helpers;
  }

  void Run(uint32_t rows, uint64_t rowBytes, const std::function<void(uint32_t, uint32_t)>& work) {
    std::unique_lock guard(lock_);
    Job job;
    job.work = &work;
    job.rows = rows;
    job.bandRows = BandRows(rows, rowBytes);
    job.bands = (rows + job.bandRows - 1) / job.bandRows;
    if (!started_ && job.bands > 1) StartHelpers();
    if (job.bands <= 1 || helpers_ == 0) {
      guard.unlock();
      work(0, rows);
      return;
    }
    jobs_.push_back(&job);
    changed_.notify_all();
    while (job.next < job.bands) RunBand(guard, job);
    ended_.wait(guard, [&job] { return job.running == 0; });
    guard.unlock();
    if (job.failure) std::rethrow_exception(job.failure);
  }

  void ChangeBusy(int change) {
    std::lock_guard guard(lock_);
    busy_ += change;
    if (!jobs_.empty()) changed_.notify_all();
  }

  void SetTestBandRows(uint32_t rows) {
    std::lock_guard guard(lock_);
    testBandRows_ = rows;
  }

 private:
  Helpers() : cores_(UsableCores()) {}

  // Lock held. One band when no helper could join now: the threads busy with files of
  // their own and the helpers at work already take every core.
  uint32_t BandRows(uint32_t rows, uint64_t rowBytes) const {
    if (testBandRows_ != 0) return testBandRows_;
    if (rows == 0 || busy_ + helping_ >= cores_) return std::max(rows, 1u);
    const uint64_t byBytes = rowBytes == 0 ? rows : rows * rowBytes / kLeastBandBytes;
    const auto bands = static_cast<uint32_t>(std::clamp<uint64_t>(byBytes, 1, uint64_t{kBandsPerCore} * cores_));
    return (rows + bands - 1) / bands;
  }

  // Lock held. A helper that the system cannot start leaves its bands to the others, or
  // to the caller when none starts.
  void StartHelpers() {
    started_ = true;
    for (int i = 0; i < std::max(cores_ - 1, 1); ++i) {
      try {
        std::thread(&Helpers::Loop, this).detach();
        ++helpers_;
      } catch (const std::system_error&) {
        break;
      }
    }
  }

  // Lock held: a band waits, and a core is free for a helper.
  bool HelperMayTake() const { return !jobs_.empty() && (testBandRows_ != 0 || busy_ + helping_ < cores_); }

  void Loop() {
    std::unique_lock guard(lock_);
    for (;;) {
      changed_.wait(guard, [this] { return HelperMayTake(); });
      ++helping_;
      RunBand(guard, *jobs_.front());
      --helping_;
    }
  }

  // Lock held: takes the next band of `job` and runs it without the lock.
  void RunBand(std::unique_lock<std::mutex>& guard, Job& job) {
    const uint32_t band = job.next++;
    if (job.next == job.bands) jobs_.erase(std::find(jobs_.begin(), jobs_.end(), &job));
    ++job.running;
    guard.unlock();
    std::exception_ptr failure;
    try {
      const uint32_t first = band * job.bandRows;
      (*job.work)(first, std::min(job.rows, first + job.bandRows));
    } catch (...) {
      failure = std::current_exception();
    }
    guard.lock();
    if (failure) {
      if (!job.failure) job.failure = failure;
      // The bands not taken are not run.
      if (job.next < job.bands) {
        job.next = job.bands;
        jobs_.erase(std::find(jobs_.begin(), jobs_.end(), &job));
      }
    }
    if (--job.running == 0 && job.next == job.bands) ended_.notify_all();
  }

  std::mutex lock_;
  std::condition_variable changed_;  // helpers wait for a band they may take
  std::condition_variable ended_;    // callers wait for the bands of theirs under way
  std::deque<Job*> jobs_;            // with bands not yet taken, oldest first
  bool started_ = false;  // the helpers start with the first work split into bands
  int helpers_ = 0;       // helpers started
  const int cores_;
  int busy_ = 0;     // threads busy with files of their own
  int helping_ = 0;  // helpers running a band
  uint32_t testBandRows_ = 0;
};

}  // namespace

void ForEachRowBand(uint32_t rows, uint64_t rowBytes, const std::function<void(uint32_t first, uint32_t end)>& work) {
  Helpers::Shared().Run(rows, rowBytes, work);
}

BusyWithFile::BusyWithFile() { Helpers::Shared().ChangeBusy(1); }

BusyWithFile::~BusyWithFile() { Helpers::Shared().ChangeBusy(-1); }

ForcedRowBands::ForcedRowBands(uint32_t rows) { Helpers::Shared().SetTestBandRows(rows); }

ForcedRowBands::~ForcedRowBands() { Helpers::Shared().SetTestBandRows(0); }

}  // namespace imaging

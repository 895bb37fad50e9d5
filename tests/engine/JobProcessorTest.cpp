/*
 * Checks the order in which JobProcessor's worker thread runs queued jobs, and what becomes of
 * jobs that are cancelled, refused or left over. Jobs write to a RunLog from the worker, and the
 * test thread waits on that log instead of sleeping. Where order matters, a first job is held at a
 * Latch so that the queue can be filled before anything else runs.
 */
#include "engine/JobProcessor.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EngineTestSupport.h"
#include "platform/DebugTrace.h"

namespace {

// Records what ran, in order, and lets a test wait for a given number of entries.
class RunLog {
 public:
  void Add(const std::string& entry) {
    std::lock_guard guard(lock_);
    entries_.push_back(entry);
    changed_.notify_all();
  }
  // Returns the whole log, which may already hold more than `count` entries. There is no time
  // limit: an entry that never comes hangs the test instead of failing it.
  std::vector<std::string> WaitFor(size_t count) {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return entries_.size() >= count; });
    return entries_;
  }
  std::vector<std::string> Entries() {
    std::lock_guard guard(lock_);
    return entries_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> entries_;
};

class FunctionJob : public Job {
 public:
  explicit FunctionJob(std::function<void()> body) : body_(std::move(body)) {}
  void Run() override { body_(); }

 private:
  std::function<void()> body_;
};

Job* Logs(RunLog& log, std::string name) {
  return new FunctionJob([&log, name] { log.Add(name); });
}

// A job that signals it has started and then waits at the gate.
Job* Blocks(RunLog& log, Latch& gate, std::string name) {
  // The log and the gate are captured by reference, so both must outlive the job; the name is
  // copied. A blocking job adds two entries, which the counts given to WaitFor include.
  return new FunctionJob([&log, &gate, name] {
    log.Add(name + " started");
    gate.Wait();
    log.Add(name + " done");
  });
}

class JobProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before Start, since the worker writes its first idle line as soon as it finds no job.
    // The character-by-character narrowing suits plain ASCII lines only.
    platform::SetDebugTraceSink([this](const std::wstring& line) { trace.Add(std::string(line.begin(), line.end())); });
    processor.Start();
  }
  void TearDown() override {
    // Queued jobs go first, so that Stop has only the running one to wait for. The sink holds
    // `this` and is removed before the fixture is destroyed.
    processor.CancelAll();
    processor.Stop();
    platform::SetDebugTraceSink(nullptr);
  }

  RunLog trace;
  RunLog log;
  // Declared last and so destroyed first, while the logs its jobs and trace lines write to still
  // exist.
  JobProcessor processor;
};

TEST_F(JobProcessorTest, IdleWorkerRunsAPostedJobAtOnce) {
  processor.Post(1, Logs(log, "a"));
  EXPECT_EQ(log.WaitFor(1), std::vector<std::string>{"a"});
}

TEST_F(JobProcessorTest, HigherLevelsRunFirstAfterTheRunningJob) {
  Latch gate;
  processor.Post(1, Blocks(log, gate, "busy"));
  // Once "busy started" is logged the worker is held at the gate. Without this wait the level 0
  // job could overtake the busy job itself.
  log.WaitFor(1);
  processor.Post(2, Logs(log, "level 2"));
  processor.Post(1, Logs(log, "level 1"));
  processor.Post(0, Logs(log, "level 0"));
  gate.Open();
  EXPECT_EQ(log.WaitFor(5),
            (std::vector<std::string>{"busy started", "busy done", "level 0", "level 1", "level 2"}));
}

TEST_F(JobProcessorTest, JobsPostedByARunningJobQueueBehindTheirLevel) {
  Latch gate;
  processor.Post(1, Blocks(log, gate, "busy"));
  log.WaitFor(1);
  // Both this job and the next are queued before the gate opens, so by the time the parent posts
  // its child, "queued before child" is already ahead of it on level 1.
  processor.Post(1, new FunctionJob([&] {
                   log.Add("parent");
                   processor.Post(1, Logs(log, "child"));
                 }));
  processor.Post(1, Logs(log, "queued before child"));
  gate.Open();
  EXPECT_EQ(log.WaitFor(5), (std::vector<std::string>{"busy started", "busy done", "parent",
                                                      "queued before child", "child"}));
}

TEST_F(JobProcessorTest, CancelAllLetsTheRunningJobFinishAndDropsTheQueue) {
  Latch gate;
  processor.Post(1, Blocks(log, gate, "busy"));
  log.WaitFor(1);
  processor.Post(1, Logs(log, "dropped 1"));
  processor.Post(2, Logs(log, "dropped 2"));
  processor.CancelAll();
  gate.Open();
  processor.Post(1, Logs(log, "after cancel"));
  // "dropped 1" shares level 1 with "after cancel" and was posted earlier, so had it survived it
  // would be the third entry.
  EXPECT_EQ(log.WaitFor(3), (std::vector<std::string>{"busy started", "busy done", "after cancel"}));
}

TEST_F(JobProcessorTest, EveryIdleWaitWritesTheTraceLine) {
  // Each wait keeps the steps apart. A job posted before the worker first went idle could be taken
  // without that idle wait, and the third line might never come.
  trace.WaitFor(1);  // idle after start
  processor.Post(1, Logs(log, "a"));
  log.WaitFor(1);
  trace.WaitFor(2);  // idle again after the job
  processor.CancelAll();  // wakes the worker, which finds nothing and waits again
  const auto lines = trace.WaitFor(3);
  for (const auto& line : lines) EXPECT_EQ(line, "wait time = -1");
}

// Records whether it ran and whether it was destroyed.
class ProbeJob : public Job {
 public:
  // The flags belong to the test and must outlive the job, because the destructor writes to one of
  // them. Post takes ownership of the job, even when it refuses it.
  ProbeJob(bool& ran, bool& destroyed) : ran_(ran), destroyed_(destroyed) {}
  ~ProbeJob() override { destroyed_ = true; }
  void Run() override { ran_ = true; }

 private:
  bool& ran_;
  bool& destroyed_;
};

TEST(JobProcessorStop, ReturnsOnlyAfterTheRunningJobHasEnded) {
  RunLog log;
  Latch gate;
  JobProcessor processor;
  processor.Start();
  processor.Post(1, Blocks(log, gate, "busy"));
  log.WaitFor(1);
  // Stop blocks while the busy job is held, so calling it on this thread before opening the gate
  // would deadlock.
  std::thread stopper([&] { processor.Stop(); });
  gate.Open();
  stopper.join();
  // Reads the log without waiting, so a Stop that returned too early would show up as a missing
  // "busy done".
  EXPECT_EQ(log.Entries(), (std::vector<std::string>{"busy started", "busy done"}));
}

TEST(JobProcessorStop, PostsAfterStopAreRefusedAndDiscarded) {
  JobProcessor processor;
  processor.Start();
  processor.Stop();
  bool ran = false;
  bool destroyed = false;
  processor.Post(1, new ProbeJob(ran, destroyed));
  EXPECT_FALSE(ran);
  EXPECT_TRUE(destroyed);
}

TEST(JobProcessorStop, JobsLeftInTheQueuesAreDroppedUnrun) {
  bool ran = false;
  bool destroyed = false;
  {
    JobProcessor processor;  // never started: nothing runs what is queued
    processor.Post(2, new ProbeJob(ran, destroyed));
    processor.Stop();
  }
  EXPECT_FALSE(ran);
  EXPECT_TRUE(destroyed);
}

TEST(JobProcessorPost, LevelsOutsideZeroToTwoQueueNothing) {
  JobProcessor processor;
  for (int level : {-1, 3}) {
    bool ran = false;
    bool destroyed = false;
    processor.Post(level, new ProbeJob(ran, destroyed));
    EXPECT_TRUE(destroyed) << level;
  }
}

}  // namespace

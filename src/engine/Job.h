#pragma once

// A unit of work for the worker thread. Jobs created for posting carry deleteAfterRun,
// so the worker destroys them once they have run (or when they are dropped unrun).
class Job {
 public:
  explicit Job(bool deleteAfterRun = true) : deleteAfterRun(deleteAfterRun) {}
  virtual void Run() {}
  virtual ~Job() = default;

  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  const bool deleteAfterRun;
};

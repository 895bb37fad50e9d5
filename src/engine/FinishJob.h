#pragma once
// Closes a run that was not cancelled: waits for the files under way, tells the
// listener, then opens the destination in the file manager when the run's settings ask
// for it.
#include <memory>

#include "engine/ConversionRun.h"
#include "engine/Job.h"

class FinishJob : public Job {
 public:
  explicit FinishJob(std::shared_ptr<ConversionRun> run) : run_(std::move(run)) {}
  void Run() override;

 private:
  std::shared_ptr<ConversionRun> run_;
};

#pragma once
// Converts one listed file of a run, after moving the progress bar to the number of
// files begun.
#include <memory>
#include <string>

#include "engine/ConversionRun.h"
#include "engine/Job.h"

class ConvertFileJob : public Job {
 public:
  ConvertFileJob(std::shared_ptr<ConversionRun> run, std::wstring fileName, std::wstring relativeFolder)
      : run_(std::move(run)), fileName_(std::move(fileName)), relativeFolder_(std::move(relativeFolder)) {}
  void Run() override;

 private:
  std::shared_ptr<ConversionRun> run_;
  const std::wstring fileName_;
  const std::wstring relativeFolder_;  // "" or "/a/b" below the run's source folder
};

#pragma once
// Begins the conversion of one listed file of a run, after moving the progress bar to
// the number of files begun. The file is converted on the run's pool; the job waits
// first while the pool has as many files under way as it has threads.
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

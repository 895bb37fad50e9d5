#pragma once
// Begins the conversion of one listed file of a run, moves the progress bar to the
// number of files begun, and hands the file to the run's pool. The job waits first while
// the pool has as many loads and writes queued or running as it has threads, or the
// memory the files under way (pictures parked for their turn included) are expected to
// need leaves no room for this file's within the run's budget; a cancel ends the wait,
// and the file never begins.
#include <memory>
#include <string>
#include <vector>

#include "engine/ConversionRun.h"
#include "engine/Job.h"

class ConvertFileJob : public Job {
 public:
  // `regularFile` false: the listing found a pipe, socket or device, which is reported in
  // its turn and never opened.
  ConvertFileJob(std::shared_ptr<ConversionRun> run, std::wstring fileName, std::wstring relativeFolder,
                 bool regularFile)
      : run_(std::move(run)),
        fileName_(std::move(fileName)),
        relativeFolder_(std::move(relativeFolder)),
        regularFile_(regularFile) {}
  void Run() override;

 private:
  // Each output's options, for the read ahead to own.
  std::vector<ConversionOptions> OutputsOptions() const;

  std::shared_ptr<ConversionRun> run_;
  const std::wstring fileName_;
  const std::wstring relativeFolder_;  // "" or "/a/b" below the run's source folder
  const bool regularFile_;
};

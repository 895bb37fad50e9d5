#pragma once
// The job one press of Convert posts: takes one snapshot of the settings of each output,
// creates the destination folders, lists the source folder depth first (each folder once) and posts
// one ConvertFileJob per file, sets up the progress bar and posts the FinishJob. A run
// over chosen files of one folder lists that folder alone and converts only those files.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/ConversionRun.h"
#include "engine/Job.h"
#include "settings/SettingsStore.h"

class ConvertJob : public Job {
 public:
  // The run belongs to the generation current now; `store` is read when the job runs
  // and must outlive it. `chosenFiles`: names of files of the source folder, the only
  // ones the run converts (subfolders are then not listed); empty: every file.
  // `store` is the first output; each of `furtherOutputs` (OutputsProblem found none)
  // is one more, in order, over the first one's source folder.
  ConvertJob(const RunLinks& links, bool includeSubfolders, SettingsStore& store,
             std::set<std::wstring> chosenFiles = {}, std::vector<SettingsStore> furtherOutputs = {});
  void Run() override;

 private:
  void Expand();
  void PassOver(const std::wstring& folder, FolderPassedOver why, const std::string& reason);
  void PostUnlessCancelled(int level, Job* job);

  const RunLinks links_;
  const uint32_t generation_;
  const bool includeSubfolders_;
  SettingsStore& store_;
  const std::set<std::wstring> chosenFiles_;
  std::vector<SettingsStore> furtherOutputs_;
  std::shared_ptr<ConversionRun> run_;
};

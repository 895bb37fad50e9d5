#include "engine/ConvertJob.h"

#include <vector>

#include "engine/ConvertFileJob.h"
#include "engine/EnginePaths.h"
#include "engine/FinishJob.h"
#include "platform/Files.h"
#include "platform/FolderListing.h"
#include "settings/StoredSettings.h"

ConvertJob::ConvertJob(const RunLinks& links, bool includeSubfolders, SettingsStore& store,
                       std::set<std::wstring> chosenFiles)
    : links_(links),
      generation_(links.runs.Generation()),
      includeSubfolders_(includeSubfolders && chosenFiles.empty()),
      store_(store),
      chosenFiles_(std::move(chosenFiles)) {}

void ConvertJob::Run() {
  if (!links_.runs.IsCurrent(generation_)) return;
  // One snapshot for the whole run: a folder picked or the window closed meanwhile
  // changes nothing about where or how this run writes.
  SettingsStore settings(store_);
  run_ = std::make_shared<ConversionRun>(links_, generation_, settings.Strings(keys::RenameCommand));
  // The files a cancelled run had under way end before this run lists anything, as
  // the file under way would with one file at a time.
  links_.runs.Replace(run_);
  run_->options = ConversionOptions::FromStore(settings);
  run_->navigateAfterConversion = settings.Flags(keys::NavigateAfterConversion);

  const std::wstring sourcePath = settings.Strings(keys::SourcePath);
  run_->sourceRoot = NormaliseFolderPath(sourcePath);
  const std::wstring destination = NormaliseFolderPath(run_->options.destPath);
  // An existing folder is fine; a failure shows later as failed saves.
  if (!destination.empty()) platform::CreateFolderWithParents(WithBackslashes(destination));

  // An empty source lists nothing (rather than whatever folder the process is in).
  if (!sourcePath.empty()) Expand(L"");
  if (run_->IsCancelled()) return;

  links_.progressBar.SetRange(0, run_->filesFound);
  links_.progressBar.SetPosition(0);
  run_->filesStarted = 0;
  PostUnlessCancelled(2, new FinishJob(run_));
}

void ConvertJob::Expand(const std::wstring& relativeFolder) {
  std::vector<platform::FolderEntry> entries;
  platform::ListFolder(run_->sourceRoot + relativeFolder + L"/", entries);
  for (const platform::FolderEntry& entry : entries) {
    if (run_->IsCancelled()) return;
    if (entry.isFolder) {
      if (includeSubfolders_ && entry.name != L"." && entry.name != L"..") {
        Expand(relativeFolder + L"/" + entry.name);
      }
      continue;
    }
    if (!chosenFiles_.empty() && !chosenFiles_.contains(entry.name)) continue;
    PostUnlessCancelled(1, new ConvertFileJob(run_, entry.name, relativeFolder));
    ++run_->filesFound;
  }
}

void ConvertJob::PostUnlessCancelled(int level, Job* job) {
  if (run_->IsCancelled()) {
    delete job;
    return;
  }
  links_.processor.Post(level, job);
}

#include "engine/ConvertJob.h"

#include <optional>
#include <set>
#include <vector>

#include "engine/ConvertFileJob.h"
#include "engine/EnginePaths.h"
#include "engine/FinishJob.h"
#include "platform/FileIdentity.h"
#include "platform/Files.h"
#include "platform/FolderListing.h"
#include "settings/StoredSettings.h"

ConvertJob::ConvertJob(const RunLinks& links, bool includeSubfolders, SettingsStore& store,
                       std::set<std::wstring> chosenFiles, std::vector<SettingsStore> furtherOutputs)
    : links_(links),
      generation_(links.runs.Generation()),
      includeSubfolders_(includeSubfolders && chosenFiles.empty()),
      store_(store),
      chosenFiles_(std::move(chosenFiles)),
      furtherOutputs_(std::move(furtherOutputs)) {}

void ConvertJob::Run() {
  if (!links_.runs.IsCurrent(generation_)) return;
  // One snapshot for the whole run: a folder picked or the window closed meanwhile
  // changes nothing about where or how this run writes.
  SettingsStore settings(store_);
  run_ = std::make_shared<ConversionRun>(links_, generation_);
  // The files a cancelled run had under way end before this run lists anything, as
  // the file under way would with one file at a time.
  links_.runs.Replace(run_);
  run_->outputs.emplace_back(settings);
  const std::wstring sourcePath = settings.Strings(keys::SourcePath);
  for (SettingsStore& further : furtherOutputs_) {
    // The run's source is the first output's; a further output that writes beside the
    // sources writes beside those.
    if (further.Flags(keys::UseSourceFolder)) further.SetString(keys::DestPath, sourcePath);
    run_->outputs.emplace_back(further);
  }
  run_->navigateAfterConversion = settings.Flags(keys::NavigateAfterConversion);

  run_->sourceRoot = NormaliseFolderPath(sourcePath);
  for (const RunOutput& output : run_->outputs) {
    // A destination below each source's own folder is made as each file is named.
    if (NamesSourceFolder(output.options.destPath)) continue;
    const std::wstring destination = NormaliseFolderPath(output.options.destPath);
    // An existing folder is fine; a failure shows later as failed saves.
    if (!destination.empty()) platform::CreateFolderWithParents(WithBackslashes(destination));
  }

  // An empty source lists nothing (rather than whatever folder the process is in).
  if (!sourcePath.empty()) Expand();
  if (run_->IsCancelled()) return;

  links_.progressBar.SetRange(0, run_->filesFound);
  links_.progressBar.SetPosition(0);
  run_->filesStarted = 0;
  PostUnlessCancelled(2, new FinishJob(run_));
}

// Depth first: a subfolder's files come where the subfolder stands in its folder's
// listing. The listings under way are kept on a stack rather than in calls, so a tree
// may be as deep as the file system holds. A folder is entered once, however many ways
// lead to it, so links that lead back up the tree end.
void ConvertJob::Expand() {
  struct Listing {
    std::wstring relativeFolder;
    std::vector<platform::FolderEntry> entries;
    size_t next = 0;
  };
  std::vector<Listing> listings;
  std::set<platform::FileId> visited;
  const auto enter = [&](const std::wstring& relativeFolder) {
    const std::wstring folder = run_->sourceRoot + relativeFolder;
    const std::optional<platform::FileId> identity = platform::IdentityOf(folder + L"/");
    if (identity && !visited.insert(*identity).second) {
      PassOver(folder, FolderPassedOver::AlreadyVisited, {});
      return;
    }
    Listing listing{relativeFolder, {}, 0};
    platform::OpenFailure failure = platform::OpenFailure::None;
    if (!platform::ListFolder(folder + L"/", listing.entries, &failure)) {
      PassOver(folder, FolderPassedOver::NotListed, platform::OpenFailureText(failure));
      return;
    }
    listings.push_back(std::move(listing));
  };
  enter(L"");
  while (!listings.empty()) {
    if (run_->IsCancelled()) return;
    Listing& listing = listings.back();
    if (listing.next == listing.entries.size()) {
      listings.pop_back();
      continue;
    }
    const platform::FolderEntry& entry = listing.entries[listing.next++];
    if (entry.isFolder) {
      if (includeSubfolders_ && entry.name != L"." && entry.name != L"..") {
        enter(listing.relativeFolder + L"/" + entry.name);  // may move `listing`
      }
      continue;
    }
    if (!chosenFiles_.empty() && !chosenFiles_.contains(entry.name)) continue;
    PostUnlessCancelled(1, new ConvertFileJob(run_, entry.name, listing.relativeFolder, !entry.isSpecial));
    ++run_->filesFound;
  }
}

void ConvertJob::PassOver(const std::wstring& folder, FolderPassedOver why, const std::string& reason) {
  if (run_->links.observer) run_->links.observer->OnFolderPassedOver(folder, why, reason);
}

void ConvertJob::PostUnlessCancelled(int level, Job* job) {
  if (run_->IsCancelled()) {
    delete job;
    return;
  }
  links_.processor.Post(level, job);
}

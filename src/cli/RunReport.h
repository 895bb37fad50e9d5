#pragma once
// Counts what happened to each file of a command-line run, writes the per-file lines
// of --verbose and the closing summary.
#include <mutex>
#include <ostream>

#include "cli/TerminalProgress.h"
#include "engine/ConversionOutcome.h"

struct RunCounts {
  int converted = 0;
  int skipped = 0;
  int notPictures = 0;
  int failed = 0;
  int shrunk = 0;  // of the converted ones, shrunk to fit a size limit
  int notRegularFiles = 0;
  int foldersNotListed = 0;
  int linksNotFollowed = 0;  // folders reached again, through links, junctions or mounts
};

class RunReport : public FileOutcomeObserver {
 public:
  RunReport(std::ostream& out, TerminalProgress& progress, bool verbose)
      : out_(out), progress_(progress), verbose_(verbose) {}

  void OnFileDone(const std::wstring& sourcePath, const ConversionOutcome& outcome) override;
  void OnFolderPassedOver(const std::wstring& folderPath, FolderPassedOver why, const std::string& reason) override;

  RunCounts Counts() const;
  // Whether a picture, or a folder that may hold some, was lost.
  bool Failed() const;
  // "converted N, skipped M (already exist), not pictures K, failed F, in T s", with
  // " (S shrunk to fit the size limit)" after N, "skipped R (not regular files)" after
  // the first skips, and "folders not listed U" and "links not followed L" before the
  // time, each only when there were any.
  void WriteSummary(double seconds) const;

 private:
  std::ostream& out_;
  TerminalProgress& progress_;
  const bool verbose_;
  void WriteLine(const std::string& line);

  mutable std::mutex lock_;
  RunCounts counts_;
};

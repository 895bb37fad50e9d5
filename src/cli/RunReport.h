#pragma once
// Counts what happened to each file of a command-line run, writes the per-file lines
// of --verbose and the closing summary; for a run of several outputs, per output.
#include <mutex>
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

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
  // `outputNames`: one per output of a run of several, which then name the output of
  // each line; empty for a run of one.
  RunReport(std::ostream& out, TerminalProgress& progress, bool verbose, std::vector<std::string> outputNames = {})
      : out_(out),
        progress_(progress),
        verbose_(verbose),
        outputNames_(std::move(outputNames)),
        counts_(std::max<size_t>(outputNames_.size(), 1)) {}

  void OnFileDone(const std::wstring& sourcePath, const ConversionOutcome& outcome) override;
  void OnFolderPassedOver(const std::wstring& folderPath, FolderPassedOver why, const std::string& reason) override;

  // Of all outputs together.
  RunCounts Counts() const;
  // Whether a picture, or a folder that may hold some, was lost.
  bool Failed() const;
  // "converted N, skipped M (already exist), not pictures K, failed F, in T s", with
  // " (S shrunk to fit the size limit)" after N, "skipped R (not regular files)" after
  // the first skips, and "folders not listed U" and "links not followed L" before the
  // time, each only when there were any. A run of several outputs has first one such
  // line for each, "NAME: converted ...", without the folders and the time.
  void WriteSummary(double seconds) const;

 private:
  std::ostream& out_;
  TerminalProgress& progress_;
  const bool verbose_;
  const std::vector<std::string> outputNames_;
  void WriteLine(const std::string& line);

  mutable std::mutex lock_;
  std::vector<RunCounts> counts_;  // per output
  int foldersNotListed_ = 0;
  int linksNotFollowed_ = 0;
};

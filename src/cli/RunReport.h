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
};

class RunReport : public FileOutcomeObserver {
 public:
  RunReport(std::ostream& out, TerminalProgress& progress, bool verbose)
      : out_(out), progress_(progress), verbose_(verbose) {}

  void OnFileDone(const std::wstring& sourcePath, const ConversionOutcome& outcome) override;

  RunCounts Counts() const;
  // "converted N, skipped M (already exist), not pictures K, failed F, in T s"
  void WriteSummary(double seconds) const;

 private:
  std::ostream& out_;
  TerminalProgress& progress_;
  const bool verbose_;
  mutable std::mutex lock_;
  RunCounts counts_;
};

#pragma once
// The files of one run under way at once. The worker begins each file in listing order
// and the pool loads and writes it, several files at a time, while the steps whose
// order a user can see take one file at a time, in listing order: the name with its
// counter, the mirrored folder, the overwrite rule, and the outcome reported. So a run
// names, skips and writes every file as it would with one file at a time:
// - a file waits, before its overwrite rule, for an earlier file of the run that
//   writes a file of the same name, so it sees that file as existing or replaces it
//   after it, never at the same time;
// - a file whose source an earlier file of the run wrote is loaded again when that
//   write ended after its load began, so it reads what that earlier file wrote.
// Names are compared by their last part, ignoring case: where two paths could be one
// file, the later waits.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <condition_variable>
#include <string>

#include "engine/ConversionOutcome.h"

struct ConversionRun;

class FilePipeline {
 public:
  explicit FilePipeline(ConversionRun& run) : run_(run) {}

  // Worker: returns once fewer files than the pool has threads are under way, so at
  // most that many pictures are held at once.
  void WaitForRoom();

  // Worker: registers the next file of the listing; its conversion is Convert(number).
  size_t Begin(const std::wstring& relativeFolder, const std::wstring& fileName);

  // Pool: converts a file that Begin registered and reports its outcome in turn.
  void Convert(size_t number);

  // Returns once every file begun has been converted and reported.
  void WaitUntilDone();

 private:
  struct File {
    std::wstring relativeFolder;
    std::wstring fileName;
    bool done = false;
    uint64_t doneMark = 0;  // marks_ when it was done
    ConversionOutcome outcome;
  };

  std::wstring SourcePath(const File& file) const;
  // When an earlier file of the run writes a file named like `path`, waits until it
  // is done and answers its done mark; 0 when there is none.
  uint64_t WaitForEarlierWriter(const std::wstring& path);
  void Done(size_t number, ConversionOutcome outcome);
  void ReportInTurn();

  ConversionRun& run_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<File> files_;  // all files begun; elements stay where they are
  size_t nextToName_ = 0;
  size_t nextToReport_ = 0;
  int underWay_ = 0;  // begun and not yet reported
  uint64_t marks_ = 0;  // counts the files done
  std::map<std::wstring, size_t> writers_;  // name key -> the last file that writes it
  std::mutex reporting_;  // held while outcomes go out, so they go out in order
};

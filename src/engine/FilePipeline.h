#pragma once
// The files of one run under way at once. The worker begins each file in listing order
// and the pool loads and writes it, several files at a time, while the steps whose
// order a user can see take one file at a time, in listing order: the name with its
// counter, the mirrored folder, the overwrite rule, and the outcome reported. So a run
// names, skips and writes every file as it would with one file at a time:
// - a file waits, before its overwrite rule, for an earlier file of the run that
//   writes a file that may be the same, so it sees that file as existing or replaces it
//   after it, never at the same time;
// - a write waits for the loads of its file that are under way (a file's load counts
//   from the moment the worker begins the file, and the worker's read of its head for
//   the memory estimate counts as one), and a load that would start while the file is
//   being written waits for the write: a file is never replaced while read;
// - a file whose source an earlier file of the run wrote is loaded again when that
//   write ended after its load began, so it reads what that earlier file wrote.
// Whether two paths may be one file is platform::SameFileKey's answer.
//
// A cancel (the run's generation moved on) ends the worker's wait for room, and no file
// begins after it; the files begun finish whole.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "engine/ConversionOutcome.h"
#include "engine/ConversionPool.h"

struct ConversionRun;
struct LoadedSource;

class FilePipeline {
 public:
  // Converts up to `filesAtOnce` files at the same time.
  FilePipeline(ConversionRun& run, int filesAtOnce) : run_(run), pool_(filesAtOnce) {}

  // Worker: answers `read`, which reads the file at `path` before it is begun (its memory
  // estimate), run as a load of that file: not while an earlier file writes it, and no
  // write of it begins meanwhile (on Windows a file cannot be replaced while open).
  uint64_t ReadAhead(const std::wstring& path, const std::function<uint64_t()>& read);

  // Worker: returns once a file expected to need `memory` bytes may begin: fewer files
  // than the pool has threads are under way, and the memory the files under way are
  // expected to need stays within the run's budget with it (a file always may when no
  // other is converting). False, at once, when the run is cancelled.
  bool WaitForRoom(uint64_t memory);

  // Worker: registers the next file of the listing, which then counts as under way and
  // as loading its source; nothing when the run is cancelled. Each file begun must
  // then be handed to Submit.
  std::optional<size_t> Begin(const std::wstring& relativeFolder, const std::wstring& fileName, uint64_t memory);

  // Worker: converts a file that Begin registered on the pool and reports its outcome
  // in turn.
  void Submit(size_t number);

  // Returns once every file begun has been converted and reported.
  void WaitUntilDone();

  // Any thread, after the run's generation has moved on: wakes the worker's wait.
  void WakeForCancel();

 private:
  struct File {
    std::wstring relativeFolder;
    std::wstring fileName;
    std::wstring sourceKey;
    uint64_t memory = 0;  // expected to be needed while it converts
    bool done = false;
    uint64_t writtenMark = 0;  // marks_ when its write ended; 0 while it has not
    ConversionOutcome outcome;
  };

  std::wstring SourcePath(const File& file) const;
  void Convert(size_t number);
  // Takes a load off the loads under way of the file `key` names.
  void LoadEnded(const std::wstring& key);
  // When an earlier file of the run writes a file that may be `path`, waits until it is
  // done and answers the mark of its write; 0 when there is none.
  uint64_t WaitForEarlierWriter(const std::wstring& key);
  void Write(size_t number, const std::wstring& key, LoadedSource& source, ConversionOutcome& outcome);
  void Done(size_t number, ConversionOutcome outcome);
  void ReportInTurn();

  ConversionRun& run_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<File> files_;  // all files begun; elements stay where they are
  size_t nextToName_ = 0;
  size_t nextToReport_ = 0;
  int underWay_ = 0;  // begun and not yet reported
  uint64_t memoryUnderWay_ = 0;  // expected to be needed by the files begun and not done
  uint64_t marks_ = 0;  // counts the writes ended
  std::map<std::wstring, size_t> writers_;  // same-file key -> the last file that writes it
  std::map<std::wstring, int> loadsUnderWay_;  // same-file key -> loads begun and not ended
  std::set<std::wstring> beingWritten_;  // same-file keys
  std::mutex reporting_;  // held while outcomes go out, so they go out in order
  ConversionPool pool_;  // last: its threads end before anything they use
};

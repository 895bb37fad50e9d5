#pragma once
// The files of one run under way at once. The worker begins each source in listing
// order; a source becomes one file for each output of the run (ConversionRun), and these
// files follow one another in the run's order: by source in listing order, then by
// output. Each source is loaded once for all its files; each file then takes its steps:
// - its source's load, on a thread of the pool; what it loaded (a picture for each
//   distinct load its outputs need, SharedSource) is parked with the run;
// - its turn, one file at a time in the run's order: the name with its output's
//   counter, the mirrored folder and the overwrite rule;
// - its write, on a thread of the pool, beside other files' loads and writes, on its
//   own copy of the picture unless it is the last of its source's files to use it; then
//   its outcome is reported, in the run's order.
// No thread waits for a turn: a thread that parks a picture before its turn has come
// goes on to the next load or write. Whichever thread makes the next turn possible (it
// parks that file's picture, or ends the write that turn waits for) takes that turn and
// the turns of the pictures parked after it, until it reaches a file that cannot take
// its turn yet; one thread at a time takes turns.
//
// The loads and writes queued or running count against the pool's threads: the worker
// begins a file only while fewer are than the pool has threads. A parked picture holds
// no thread; the memory its source's files are expected to need counts against the
// run's budget until they are all done.
//
// So a run names, skips and writes every file as it would with one file at a time:
// - a file's turn comes after every earlier file of the run that writes a file that may
//   be its source or its output has ended that write, so it sees that file as existing
//   or replaces it after it, never at the same time;
// - a write waits for the loads of its file that are under way (a file's load counts
//   from the moment the worker begins the file, and the worker's read of its head for
//   the memory estimate counts as one), and a load that would start while the file is
//   being written waits for the write: a file is never replaced while read;
// - a source that a file of an earlier source wrote is loaded again in its first file's
//   turn when that write ended after its load began, so it reads what that earlier file
//   wrote; the files of one source all come from the one load, whatever the earlier
//   outputs of that source write.
// Whether two paths may be one file is platform::SameFileKey's answer.
//
// A cancel (the run's generation moved on) ends the worker's wait for room and for a
// read ahead, and no file begins after it; the files begun, parked pictures included,
// finish whole, unless a load or write does not come back from the system (a hung
// network share, a dying disk) within the patience FinishAfterCancel is given: then the
// run is abandoned.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/ConversionOutcome.h"
#include "engine/ConversionPool.h"
#include "engine/SharedSource.h"
#include "engine/ReadAheadThread.h"

struct ConversionRun;

class FilePipeline {
 public:
  // Loads and writes up to `threads` files at the same time.
  FilePipeline(ConversionRun& run, int threads) : run_(run), pool_(threads) {}

  // Worker: answers `read`, which reads the file at `path` before it is begun (its memory
  // estimate), run as a load of that file: not while an earlier file writes it, and no
  // write of it begins meanwhile (on Windows a file cannot be replaced while open). The
  // read runs on the run's ReadAheadThread, so that a cancel ends the wait for a read that
  // the system holds up; it then answers 0, and `read` must own everything it uses.
  uint64_t ReadAhead(const std::wstring& path, std::function<uint64_t()> read);

  // Worker: returns once a file expected to need `memory` bytes may begin: fewer loads
  // and writes are queued or running than the pool has threads, and the memory the files
  // begun and not done are expected to need stays within the run's budget with it (a
  // file always may when no other is under way). False, at once, when the run is
  // cancelled.
  bool WaitForRoom(uint64_t memory);

  // Worker: registers the next source of the listing, whose files (one per output) then
  // count as under way and as loading it; nothing when the run is cancelled. Each source
  // begun must then be handed to Submit. A source that is not `regularFile` is reported
  // as such, by each of its files. `memory` is what all its files are expected to need.
  std::optional<size_t> Begin(const std::wstring& relativeFolder, const std::wstring& fileName, bool regularFile,
                              uint64_t memory);

  // Worker: queues the load of a source that Begin registered; its files then take their
  // turns, are written and reported as the steps above say.
  void Submit(size_t number);

  // Returns once every file begun has been converted and reported, or once the run is
  // cancelled (see FinishAfterCancel).
  void WaitUntilDone();

  // After a cancel: WaitUntilDone for at most `patience`. A file still under way then is
  // held up by the system; the run is abandoned: the files not yet reported are reported
  // in order, those held up as failed, and when they come back they write and report
  // nothing. False when the run was abandoned: its threads may be held up for good, so
  // it must never be destroyed.
  bool FinishAfterCancel(std::chrono::milliseconds patience);

  // Any thread, after the run's generation has moved on: wakes the worker's wait.
  void WakeForCancel();

  // For tests: `gate` runs with the source's path on the thread that loads a file, just
  // before the load, and may hold that load back; an empty function removes it.
  static void SetLoadGate(std::function<void(const std::wstring& sourcePath)> gate);

 private:
  enum class Stage {
    Loading,  // begun, its load queued or running
    Parked,   // loaded (or found unreadable), waiting for its turn
    Named,    // its turn has named it and waits for an earlier writer of its output
    Writing,  // past its turn, its write queued, waiting for loads or running
    Done,
  };
  // One output of one source.
  struct File {
    std::wstring relativeFolder;
    std::wstring fileName;
    std::wstring sourceKey;
    size_t output = 0;  // the run's output it is written by; its source's first file has 0
    bool regularFile = true;
    // On its source's first file: expected to be needed from the source's beginning
    // until all its files are done, and how many are not.
    uint64_t memory = 0;
    size_t filesNotDone = 0;
    Stage stage = Stage::Loading;
    uint64_t loadMark = 0;     // marks_ when its source's load began
    uint64_t writtenMark = 0;  // marks_ when its write ended; 0 while it has not
    // From its source's load until its write takes it or it is done.
    std::shared_ptr<SharedSource> load;
    std::wstring outputKey;            // once named
    ConversionOutcome outcome;
    // Not done when its run was abandoned: reported as held up, its thread may still
    // write `load` and `outcome`.
    bool heldUp = false;
  };
  // What a turn step leaves of a file.
  enum class TurnStep { Named, Writes, Ends };

  std::wstring SourcePath(const File& file) const;
  // Lock held: queues `task` on the pool, counted against its threads until it returns.
  void RunOnPool(std::function<void()> task);
  // Loads the source of the files from `first` on, one per output, all parked.
  void Load(size_t first);
  // Loads the source for the files given, one per output in order, without the lock.
  void LoadFiles(const std::vector<File*>& files);
  // Takes a load off the loads under way of the file `key` names; the write that waited
  // for them is queued again.
  void LoadEnded(const std::wstring& key);
  // Takes the turns that may be taken now, unless another thread is taking them.
  void TakeTurns();
  // Lock held: the mark of the write of the last earlier file that writes the file `key`
  // names, 0 when there is none; nothing while that write has not ended.
  std::optional<uint64_t> EarlierWrite(const std::wstring& key) const;
  // The turn's work on the next file to name, outside the lock: naming in the Parked
  // stage (for a source's first file, loading the source again first when an earlier
  // write of it ended after its load began: `sourceWritten` is that write's mark), the
  // overwrite rule once Named. `number` is the file's.
  TurnStep TakeTurn(size_t number, uint64_t sourceWritten);
  void Write(size_t number);
  void Done(size_t number);
  void ReportInTurn();
  void Report(File& file, const ConversionOutcome& outcome);

  ConversionRun& run_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<File> files_;  // all files begun; elements stay where they are
  size_t nextToName_ = 0;
  size_t nextToReport_ = 0;
  bool takingTurns_ = false;  // a thread is taking turns
  int tasksUnderWay_ = 0;  // loads and writes queued or running on the pool
  uint64_t memoryUnderWay_ = 0;  // expected to be needed by the files begun and not done
  uint64_t marks_ = 0;  // counts the writes ended
  std::map<std::wstring, size_t> writers_;  // same-file key -> the last file that writes it
  std::map<std::wstring, int> loadsUnderWay_;  // same-file key -> loads begun and not ended
  std::map<std::wstring, size_t> writesWaiting_;  // same-file key -> the file whose write waits for its loads
  std::set<std::wstring> beingWritten_;  // same-file keys
  bool abandoned_ = false;
  std::mutex reporting_;  // held while outcomes go out, so they go out in order
  ReadAheadThread readAhead_;
  ConversionPool pool_;  // last: its threads end before anything they use
};

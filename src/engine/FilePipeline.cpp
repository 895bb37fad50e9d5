#include "engine/FilePipeline.h"

#include <algorithm>

#include "engine/ConversionRun.h"
#include "engine/ConvertOneFile.h"
#include "platform/FileIdentity.h"

namespace {

std::mutex loadGateLock;
std::function<void(const std::wstring&)> loadGate;  // guarded by loadGateLock

void PassLoadGate(const std::wstring& sourcePath) {
  std::function<void(const std::wstring&)> gate;
  {
    std::lock_guard guard(loadGateLock);
    gate = loadGate;
  }
  if (gate) gate(sourcePath);
}

// The message of a file that had not come back from the system when its run gave up on it.
constexpr char kHeldUpReason[] = "the system did not give the file back before the run was cancelled";

}  // namespace

void FilePipeline::SetLoadGate(std::function<void(const std::wstring& sourcePath)> gate) {
  std::lock_guard guard(loadGateLock);
  loadGate = std::move(gate);
}

bool FilePipeline::WaitForRoom(uint64_t memory) {
  const uint64_t budget = run_.links.memoryBudget;
  std::unique_lock guard(lock_);
  changed_.wait(guard, [&] {
    if (run_.IsCancelled()) return true;
    const bool withinBudget = budget == 0 || memoryUnderWay_ == 0 || memory <= budget - std::min(memoryUnderWay_, budget);
    return tasksUnderWay_ < pool_.Size() && withinBudget;
  });
  return !run_.IsCancelled();
}

void FilePipeline::WakeForCancel() {
  // Taken so that a wait that has just found the run current cannot miss the wake.
  std::lock_guard guard(lock_);
  changed_.notify_all();
}

std::optional<size_t> FilePipeline::Begin(const std::wstring& relativeFolder, const std::wstring& fileName,
                                          bool regularFile, uint64_t memory) {
  File file;
  file.relativeFolder = relativeFolder;
  file.fileName = fileName;
  file.regularFile = regularFile;
  file.sourceKey = platform::SameFileKey(SourcePath(file));
  std::lock_guard guard(lock_);
  if (run_.IsCancelled()) return std::nullopt;
  ++loadsUnderWay_[file.sourceKey];
  memoryUnderWay_ += memory;
  const size_t first = files_.size();
  for (size_t output = 0; output < run_.outputs.size(); ++output) {
    files_.push_back(file);
    files_.back().output = output;
  }
  files_[first].memory = memory;
  files_[first].filesNotDone = run_.outputs.size();
  return first;
}

void FilePipeline::Submit(size_t number) {
  std::lock_guard guard(lock_);
  RunOnPool([this, number] { Load(number); });
}

void FilePipeline::WaitUntilDone() {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [this] { return nextToReport_ == files_.size() || run_.IsCancelled(); });
}

bool FilePipeline::FinishAfterCancel(std::chrono::milliseconds patience) {
  {
    std::unique_lock guard(lock_);
    if (changed_.wait_for(guard, patience, [this] { return nextToReport_ == files_.size(); })) return true;
    // A thread may still be inside the system with any file not done: from now on no
    // thread takes a turn, queues a write or reports, and those files are never read here.
    abandoned_ = true;
    for (size_t number = nextToReport_; number < files_.size(); ++number) {
      File& file = files_[number];
      file.heldUp = file.stage != Stage::Done;
    }
    changed_.notify_all();
  }
  ConversionOutcome heldUp;
  heldUp.result = FileOutcome::Failed;
  heldUp.reason = kHeldUpReason;
  // Whoever reports now has finished its turn; no one reports after this.
  std::lock_guard reporting(reporting_);
  for (;;) {
    File* file = nullptr;
    {
      std::lock_guard guard(lock_);
      if (nextToReport_ == files_.size()) return false;
      file = &files_[nextToReport_];
    }
    Report(*file, file->heldUp ? heldUp : file->outcome);
  }
}

std::wstring FilePipeline::SourcePath(const File& file) const {
  return run_.sourceRoot + file.relativeFolder + L"/" + file.fileName;
}

void FilePipeline::RunOnPool(std::function<void()> task) {
  ++tasksUnderWay_;
  pool_.Submit([this, task = std::move(task)] {
    task();
    std::lock_guard guard(lock_);
    --tasksUnderWay_;
    changed_.notify_all();
  });
}

uint64_t FilePipeline::ReadAhead(const std::wstring& path, std::function<uint64_t()> read) {
  const std::wstring key = platform::SameFileKey(path);
  {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return !beingWritten_.contains(key) || run_.IsCancelled(); });
    if (run_.IsCancelled()) return 0;
    ++loadsUnderWay_[key];
  }
  const uint64_t answer = readAhead_.Run(std::move(read), [this] { return run_.IsCancelled(); }).value_or(0);
  LoadEnded(key);
  return answer;
}

void FilePipeline::LoadEnded(const std::wstring& key) {
  std::lock_guard guard(lock_);
  const auto loads = loadsUnderWay_.find(key);
  if (--loads->second != 0) return;
  loadsUnderWay_.erase(loads);
  if (abandoned_) return;  // the run writes nothing more
  const auto waiting = writesWaiting_.find(key);
  if (waiting == writesWaiting_.end()) return;
  const size_t writer = waiting->second;
  writesWaiting_.erase(waiting);
  RunOnPool([this, writer] { Write(writer); });
}

void FilePipeline::Load(size_t first) {
  std::vector<File*> files;
  {
    std::unique_lock guard(lock_);
    for (size_t output = 0; output < run_.outputs.size(); ++output) files.push_back(&files_[first + output]);
    // The write that holds it up is running: it ends without waiting for anything, unless
    // the system holds it up and the run gives up on it.
    changed_.wait(guard, [&] { return !beingWritten_.contains(files.front()->sourceKey) || abandoned_; });
    if (abandoned_) return;
    for (File* file : files) file->loadMark = marks_;
  }
  // Only this thread touches the files until they are parked.
  PassLoadGate(SourcePath(*files.front()));
  LoadFiles(files);
  LoadEnded(files.front()->sourceKey);
  {
    std::lock_guard guard(lock_);
    for (File* file : files) file->stage = Stage::Parked;
  }
  TakeTurns();
}

void FilePipeline::LoadFiles(const std::vector<File*>& files) {
  if (!files.front()->regularFile) {
    for (File* file : files) file->outcome.result = FileOutcome::NotRegularFile;
    return;
  }
  std::vector<const ConversionOptions*> outputs;
  for (const RunOutput& output : run_.outputs) outputs.push_back(&output.options);
  std::vector<std::shared_ptr<SharedSource>> loads;
  LoadSourceForOutputs(outputs, SourcePath(*files.front()), loads);
  for (size_t output = 0; output < files.size(); ++output) {
    File& file = *files[output];
    if (file.load) file.load->Release();  // loaded again
    file.load = std::move(loads[output]);
    file.load->AddUser();
    file.outcome = file.load->outcome;
  }
}

std::optional<uint64_t> FilePipeline::EarlierWrite(const std::wstring& key) const {
  const auto writer = writers_.find(key);
  if (writer == writers_.end()) return 0;
  const File& file = files_[writer->second];
  if (file.stage != Stage::Done) return std::nullopt;
  return file.writtenMark;
}

void FilePipeline::TakeTurns() {
  std::unique_lock guard(lock_);
  // The thread taking turns looks again under the lock before it stops, so it sees
  // whatever made a turn possible meanwhile.
  if (takingTurns_) return;
  takingTurns_ = true;
  while (!abandoned_ && nextToName_ < files_.size()) {
    const size_t number = nextToName_;
    File& file = files_[number];
    if (file.stage != Stage::Parked && file.stage != Stage::Named) break;
    // The later files of a source come from the load its first file's turn has seen.
    const std::optional<uint64_t> earlierWrite = file.stage == Stage::Named ? EarlierWrite(file.outputKey)
                                                 : file.output == 0          ? EarlierWrite(file.sourceKey)
                                                                             : 0;
    if (!earlierWrite) break;  // the thread that ends that write takes the turns on
    guard.unlock();
    const TurnStep step = TakeTurn(number, *earlierWrite);
    guard.lock();
    if (step == TurnStep::Named) {
      file.stage = Stage::Named;
      continue;
    }
    if (abandoned_) break;  // the run has reported this file already
    ++nextToName_;
    if (step == TurnStep::Writes) {
      writers_[file.outputKey] = number;
      file.stage = Stage::Writing;
      RunOnPool([this, number] { Write(number); });
    } else {
      guard.unlock();
      Done(number);
      guard.lock();
    }
  }
  takingTurns_ = false;
}

FilePipeline::TurnStep FilePipeline::TakeTurn(size_t number, uint64_t sourceWritten) {
  File* file = nullptr;
  std::vector<File*> sourceFiles;  // the source's files when it is loaded again
  {
    std::lock_guard guard(lock_);
    file = &files_[number];
    if (file->stage == Stage::Parked && file->regularFile && sourceWritten > file->loadMark) {
      for (size_t output = 0; output < run_.outputs.size(); ++output) sourceFiles.push_back(&files_[number + output]);
    }
  }
  RunOutput& output = run_.outputs[file->output];
  const ConversionOptions& options = output.options;
  if (file->stage == Stage::Named) {
    return KeepsExistingOutput(options, file->outcome) ? TurnStep::Ends : TurnStep::Writes;
  }
  // Every earlier file that writes its source has ended that write, and no later one
  // writes before this turn has passed, so none writes it while it is loaded again here;
  // the source's other files are parked and have not taken their turns.
  if (!sourceFiles.empty()) LoadFiles(sourceFiles);
  if (!file->load || !file->load->loaded ||
      !NameOutput(options, output.nameTemplate, run_.sourceRoot, file->relativeFolder, file->fileName,
                  file->load->source, file->outcome)) {
    return TurnStep::Ends;
  }
  file->outputKey = platform::SameFileKey(file->outcome.outputPath);
  return TurnStep::Named;
}

void FilePipeline::Write(size_t number) {
  File* file = nullptr;
  {
    // Later files of the run that read this file began their loads before this write
    // begins, or wait for it to end (Load); earlier ones have loaded it already. While
    // loads of it are under way the write waits without a thread: the last of them to
    // end queues it again.
    std::lock_guard guard(lock_);
    file = &files_[number];
    if (abandoned_) return;  // queued before the run gave up: it writes nothing more
    if (loadsUnderWay_.contains(file->outputKey)) {
      writesWaiting_.emplace(file->outputKey, number);
      return;
    }
    beingWritten_.insert(file->outputKey);
  }
  {
    LoadedSource source = file->load->TakeForWrite();
    file->load.reset();
    WriteOutput(run_.outputs[file->output].options, source, file->outcome);
  }
  {
    std::lock_guard guard(lock_);
    beingWritten_.erase(file->outputKey);
    file->writtenMark = ++marks_;
    changed_.notify_all();
  }
  Done(number);
  TakeTurns();  // the next turn may have waited for this write
}

void FilePipeline::Done(size_t number) {
  File* file = nullptr;
  File* first = nullptr;
  {
    std::lock_guard guard(lock_);
    file = &files_[number];
    first = &files_[number - file->output];
  }
  if (file->load) file->load->Release();
  file->load.reset();
  {
    std::lock_guard guard(lock_);
    file->stage = Stage::Done;
    if (--first->filesNotDone == 0) memoryUnderWay_ -= first->memory;
    changed_.notify_all();
  }
  ReportInTurn();
}

// Whoever finishes a file reports every file done in listing order from the next one
// not yet reported; a file done out of turn is reported by the thread that finishes the
// file before it.
void FilePipeline::ReportInTurn() {
  std::lock_guard reporting(reporting_);
  for (;;) {
    File* file = nullptr;
    {
      std::lock_guard guard(lock_);
      if (abandoned_ || nextToReport_ == files_.size() || files_[nextToReport_].stage != Stage::Done) return;
      file = &files_[nextToReport_];
    }
    Report(*file, file->outcome);
  }
}

// Under reporting_: `file` is the next to report, with `outcome`.
void FilePipeline::Report(File& file, const ConversionOutcome& outcome) {
  if (run_.links.observer) {
    ConversionOutcome reported = outcome;
    reported.output = file.output;
    run_.links.observer->OnFileDone(SourcePath(file), reported);
  }
  std::lock_guard guard(lock_);
  if (!file.heldUp) file.outcome = {};
  ++nextToReport_;
  changed_.notify_all();
}

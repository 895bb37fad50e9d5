#include "engine/FilePipeline.h"

#include <algorithm>

#include "engine/ConversionRun.h"
#include "engine/ConvertOneFile.h"
#include "platform/FileIdentity.h"

bool FilePipeline::WaitForRoom(uint64_t memory) {
  const uint64_t budget = run_.links.memoryBudget;
  std::unique_lock guard(lock_);
  changed_.wait(guard, [&] {
    if (run_.IsCancelled()) return true;
    const bool withinBudget = budget == 0 || memoryUnderWay_ == 0 || memory <= budget - std::min(memoryUnderWay_, budget);
    return underWay_ < pool_.Size() && withinBudget;
  });
  return !run_.IsCancelled();
}

void FilePipeline::WakeForCancel() {
  // Taken so that a wait that has just found the run current cannot miss the wake.
  std::lock_guard guard(lock_);
  changed_.notify_all();
}

std::optional<size_t> FilePipeline::Begin(const std::wstring& relativeFolder, const std::wstring& fileName,
                                          uint64_t memory) {
  File file{relativeFolder, fileName, {}, memory, false, 0, {}};
  file.sourceKey = platform::SameFileKey(SourcePath(file));
  std::lock_guard guard(lock_);
  if (run_.IsCancelled()) return std::nullopt;
  ++loadsUnderWay_[file.sourceKey];
  memoryUnderWay_ += memory;
  files_.push_back(std::move(file));
  ++underWay_;
  return files_.size() - 1;
}

void FilePipeline::Submit(size_t number) {
  pool_.Submit([this, number] { Convert(number); });
}

void FilePipeline::WaitUntilDone() {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [this] { return nextToReport_ == files_.size(); });
}

std::wstring FilePipeline::SourcePath(const File& file) const {
  return run_.sourceRoot + file.relativeFolder + L"/" + file.fileName;
}

uint64_t FilePipeline::ReadAhead(const std::wstring& path, const std::function<uint64_t()>& read) {
  const std::wstring key = platform::SameFileKey(path);
  {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return !beingWritten_.contains(key); });
    ++loadsUnderWay_[key];
  }
  const uint64_t answer = read();
  LoadEnded(key);
  return answer;
}

void FilePipeline::LoadEnded(const std::wstring& key) {
  std::lock_guard guard(lock_);
  const auto loads = loadsUnderWay_.find(key);
  if (--loads->second == 0) loadsUnderWay_.erase(loads);
  changed_.notify_all();
}

void FilePipeline::Convert(size_t number) {
  const File* file = nullptr;
  uint64_t loadMark = 0;
  {
    std::unique_lock guard(lock_);
    file = &files_[number];
    changed_.wait(guard, [&] { return !beingWritten_.contains(file->sourceKey); });
    loadMark = marks_;
  }
  const ConversionOptions& options = run_.options;
  const std::wstring sourcePath = SourcePath(*file);
  ConversionOutcome outcome;
  {
    LoadedSource source;
    bool loaded = LoadSourcePicture(options, sourcePath, source, outcome);
    LoadEnded(file->sourceKey);
    {
      std::unique_lock guard(lock_);
      changed_.wait(guard, [&] { return nextToName_ == number; });
    }
    // This file's turn: no other thread names, creates folders or tests for existing
    // files of this run until it passes the turn on. Every earlier file that writes its
    // source has had its turn, so none writes it while it is loaded again here.
    if (WaitForEarlierWriter(file->sourceKey) > loadMark) loaded = LoadSourcePicture(options, sourcePath, source, outcome);
    std::wstring outputKey;
    bool writes = false;
    if (loaded && NameOutput(options, run_.nameTemplate, file->relativeFolder, file->fileName, source, outcome)) {
      outputKey = platform::SameFileKey(outcome.outputPath);
      WaitForEarlierWriter(outputKey);
      writes = !KeepsExistingOutput(options, outcome);
    }
    {
      std::lock_guard guard(lock_);
      if (writes) writers_[outputKey] = number;
      ++nextToName_;
      changed_.notify_all();
    }
    if (writes) Write(number, outputKey, source, outcome);
  }
  Done(number, std::move(outcome));
}

void FilePipeline::Write(size_t number, const std::wstring& key, LoadedSource& source, ConversionOutcome& outcome) {
  {
    // Later files of the run that read this file began their loads before this write
    // begins, or wait for it to end (Convert); earlier ones have loaded it already.
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return !loadsUnderWay_.contains(key); });
    beingWritten_.insert(key);
  }
  WriteOutput(run_.options, source, outcome);
  std::lock_guard guard(lock_);
  beingWritten_.erase(key);
  files_[number].writtenMark = ++marks_;
  changed_.notify_all();
}

uint64_t FilePipeline::WaitForEarlierWriter(const std::wstring& key) {
  std::unique_lock guard(lock_);
  const auto writer = writers_.find(key);
  if (writer == writers_.end()) return 0;
  const File& file = files_[writer->second];
  changed_.wait(guard, [&] { return file.done; });
  return file.writtenMark;
}

void FilePipeline::Done(size_t number, ConversionOutcome outcome) {
  {
    std::lock_guard guard(lock_);
    File& file = files_[number];
    file.outcome = std::move(outcome);
    file.done = true;
    memoryUnderWay_ -= file.memory;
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
      if (nextToReport_ == files_.size() || !files_[nextToReport_].done) return;
      file = &files_[nextToReport_];
    }
    if (run_.links.observer) run_.links.observer->OnFileDone(SourcePath(*file), file->outcome);
    std::lock_guard guard(lock_);
    file->outcome = {};
    ++nextToReport_;
    --underWay_;
    changed_.notify_all();
  }
}

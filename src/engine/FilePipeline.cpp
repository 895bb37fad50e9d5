#include "engine/FilePipeline.h"

#include <cwctype>

#include "engine/ConversionRun.h"
#include "engine/ConvertOneFile.h"

namespace {

// The last part of a path, lower-cased: two paths with different keys are never one
// file (as far as a run can tell); equal keys may be.
std::wstring NameKey(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"/\\");
  std::wstring key = separator == std::wstring::npos ? path : path.substr(separator + 1);
  for (wchar_t& c : key) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return key;
}

}  // namespace

void FilePipeline::WaitForRoom() {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [this] { return underWay_ < run_.links.pool.Size(); });
}

size_t FilePipeline::Begin(const std::wstring& relativeFolder, const std::wstring& fileName) {
  std::lock_guard guard(lock_);
  files_.push_back(File{relativeFolder, fileName, false, 0, {}});
  ++underWay_;
  return files_.size() - 1;
}

void FilePipeline::WaitUntilDone() {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [this] { return nextToReport_ == files_.size(); });
}

std::wstring FilePipeline::SourcePath(const File& file) const {
  return run_.sourceRoot + file.relativeFolder + L"/" + file.fileName;
}

void FilePipeline::Convert(size_t number) {
  const File* file = nullptr;
  uint64_t loadMark = 0;
  {
    std::lock_guard guard(lock_);
    file = &files_[number];
    loadMark = marks_;
  }
  const ConversionOptions& options = run_.options;
  const std::wstring sourcePath = SourcePath(*file);
  ConversionOutcome outcome;
  {
    CxImage picture;
    bool loaded = LoadSourcePicture(sourcePath, picture, outcome);
    {
      std::unique_lock guard(lock_);
      changed_.wait(guard, [&] { return nextToName_ == number; });
    }
    // This file's turn: no other thread names, creates folders or tests for existing
    // files of this run until it passes the turn on.
    if (WaitForEarlierWriter(sourcePath) > loadMark) loaded = LoadSourcePicture(sourcePath, picture, outcome);
    bool writes = false;
    if (loaded && NameOutput(options, run_.nameTemplate, file->relativeFolder, file->fileName, picture, outcome)) {
      WaitForEarlierWriter(outcome.outputPath);
      writes = !KeepsExistingOutput(options, outcome);
    }
    {
      std::lock_guard guard(lock_);
      if (writes) writers_[NameKey(outcome.outputPath)] = number;
      ++nextToName_;
      changed_.notify_all();
    }
    if (writes) WriteOutput(options, picture, outcome);
  }
  Done(number, std::move(outcome));
}

uint64_t FilePipeline::WaitForEarlierWriter(const std::wstring& path) {
  std::unique_lock guard(lock_);
  const auto writer = writers_.find(NameKey(path));
  if (writer == writers_.end()) return 0;
  const File& file = files_[writer->second];
  changed_.wait(guard, [&] { return file.done; });
  return file.doneMark;
}

void FilePipeline::Done(size_t number, ConversionOutcome outcome) {
  {
    std::lock_guard guard(lock_);
    File& file = files_[number];
    file.outcome = std::move(outcome);
    file.done = true;
    file.doneMark = ++marks_;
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

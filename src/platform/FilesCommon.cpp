/*
 * Builds the file operations common to both platforms out of primitives that each platform
 * supplies. Reading goes through OpenFileForReading, which runs the test hook and then
 * OpenRegularFile; ReadableFile owns the resulting stream and notes its size once, at opening.
 * Writing fills a temporary file, closes it and renames it over the target. The hook and the
 * counter behind temporary names are shared between threads, the one under a lock, the other
 * atomic.
 */
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/FolderListing.h"

#ifdef _WIN32
#include <process.h>
#define QUENVAR_GETPID _getpid
#else
#include <unistd.h>
#define QUENVAR_GETPID getpid
#endif

namespace platform {

FILE* OpenRegularFile(const std::wstring& path, OpenFailure& failure);  // FilesPosix.cpp / FilesWin32.cpp

namespace {
std::mutex openHookLock;
std::function<void(const std::wstring&)> openHook;
}  // namespace

void SetOpenForReadingHook(std::function<void(const std::wstring&)> hook) {
  std::lock_guard guard(openHookLock);
  openHook = std::move(hook);
}

FILE* OpenFileForReading(const std::wstring& path, OpenFailure& failure) {
  std::function<void(const std::wstring&)> hook;
  {
    // The hook is copied under the lock but called outside it, so a hook that blocks holds up its
    // own thread only, and others can still open files or change the hook.
    std::lock_guard guard(openHookLock);
    hook = openHook;
  }
  if (hook) hook(path);
  return OpenRegularFile(path, failure);
}

const char* OpenFailureText(OpenFailure failure) {
  switch (failure) {
    case OpenFailure::None:
      return "";
    case OpenFailure::Missing:
      return "file not found";
    case OpenFailure::Denied:
      return "permission denied";
    case OpenFailure::Locked:
      return "in use by another program";
    case OpenFailure::NotRegularFile:
      return "not a regular file";
    case OpenFailure::PathTooLong:
      return "path too long";
    case OpenFailure::Unreadable:
      return "read error";
  }
  return "";
}

std::wstring TemporaryNameBeside(const std::wstring& target) {
  static std::atomic<unsigned> counter{0};
  // The process number keeps two programs apart and the counter two calls: "a.png" in process 4711
  // gives "a.png.~4711-1.tmp" first, then "a.png.~4711-2.tmp".
  return target + L".~" + std::to_wstring(QUENVAR_GETPID()) + L"-" + std::to_wstring(++counter) + L".tmp";
}

// failure_ is declared before file_, so its initial None is in place before the open writes to it.
// In the other order that default would overwrite the reason.
ReadableFile::ReadableFile(const std::wstring& path) : file_(OpenFileForReading(path, failure_)) {
  if (file_ != nullptr) size_ = OpenFileSize(file_);
}

ReadableFile::~ReadableFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool ReadableFile::ReadAt(uint64_t offset, std::span<uint8_t> into) {
  // The length is compared with what is left after `offset`, as a sum could wrap round. With a
  // size of 10 and an offset of 8, two bytes pass and three are refused before anything is read.
  if (file_ == nullptr || size_ < 0 || offset > static_cast<uint64_t>(size_) ||
      into.size() > static_cast<uint64_t>(size_) - offset || !SeekOpenFile(file_, offset)) {
    return false;
  }
  return std::fread(into.data(), 1, into.size(), file_) == into.size();
}

bool ReadableFile::ReadAll(uint64_t largest, std::string& contents, std::string& reason) {
  contents.clear();
  if (file_ == nullptr || size_ < 0) {
    reason = "not a regular file";
    return false;
  }
  if (static_cast<uint64_t>(size_) > largest || static_cast<uint64_t>(size_) > contents.max_size()) {
    reason = "larger than " + std::to_string(largest) + " bytes";
    return false;
  }
  try {
    // The size comes from the file, so a huge one can fail to allocate; that becomes a reason for
    // the caller instead of an exception.
    contents.resize(static_cast<size_t>(size_));
  } catch (const std::exception&) {
    reason = "not enough memory to read it";
    return false;
  }
  if (!SeekOpenFile(file_, 0)) {
    reason = "cannot be read";
    return false;
  }
  const size_t got = std::fread(contents.data(), 1, contents.size(), file_);
  // Asked before the lengths are compared, since a read error also leaves `got` short and would
  // pass for a changed file.
  if (std::ferror(file_)) {
    reason = "cannot be read";
    return false;
  }
  // Nothing may follow: a file that grew holds more than was read, one that shrank less.
  if (got != contents.size() || std::fgetc(file_) != EOF) {
    contents.clear();
    reason = "changed while it was read";
    return false;
  }
  return true;
}

bool ReadWholeFile(const std::wstring& path, std::string& contents) {
  ReadableFile file(path);
  std::string reason;
  return file.ReadAll(UINT64_MAX, contents, reason);
}

bool RemoveFolderTree(const std::wstring& path) {
  std::vector<FolderEntry> entries;
  // A folder that was never there counts as removed, while one that exists but cannot be listed
  // does not.
  if (!ListFolder(path, entries)) return !FileExists(path);
  for (const auto& entry : entries) {
    if (entry.name == L"." || entry.name == L"..") continue;
    const std::wstring child = path + L"/" + entry.name;
    // A link goes, never what it leads to; one to a folder is a folder on Windows.
    if (entry.isFolder && !entry.isLink) {
      // Results below are not collected: anything left behind keeps this folder from being
      // removed, and the last check sees that.
      RemoveFolderTree(child);
    } else if (!(entry.isFolder && RemoveFolder(child))) {
      RemoveFile(child);
    }
  }
  RemoveFolder(path);
  return !FileExists(path);
}

bool ReplaceFileContents(const std::wstring& path, std::string_view contents) {
  const std::wstring temporary = TemporaryNameBeside(path);
  FILE* file = OpenFile(temporary, "wb");
  if (!file) return false;
  bool ok = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
  // The call stands before `&& ok` so that it runs even after a failed write; for fclose below
  // this also keeps the stream from leaking.
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  // Only after a successful close, which can still report a write error, does the new file take
  // the target's place.
  if (ok) ok = ReplaceFile(temporary, path);
  if (!ok) RemoveFile(temporary);
  return ok;
}

bool WriteWholeFileAtomically(const std::wstring& path, std::string_view contents) {
  const size_t slash = path.find_last_of(L"/\\");
  // A slash at position 0 means the parent is the root, which needs no creating. The result is not
  // looked at, as opening the temporary file fails if the folder is missing.
  if (slash != std::wstring::npos && slash > 0) CreateFolderWithParents(path.substr(0, slash));
  return ReplaceFileContents(path, contents);
}

}  // namespace platform

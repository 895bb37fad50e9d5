#pragma once
// File and folder operations on wide paths. Both "/" and "\" separate folders on
// Windows; on POSIX only "/" does, except in CreateFolderWithParents (see there).
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Why a file could not be opened for reading, or read.
enum class OpenFailure {
  None,
  Missing,         // not there (any more), or a symbolic link that leads nowhere
  Denied,          // no permission to read it
  Locked,          // another program holds it and shares it with nobody
  NotRegularFile,  // a pipe, a socket, a device or a folder: no file to read
  PathTooLong,     // longer than the system takes
  Unreadable,      // any other error while opening or reading it
};

// What a person reads for a failure: "file not found", "permission denied"...
const char* OpenFailureText(OpenFailure failure);

// The failure a system error stands for: errno on POSIX, GetLastError() on Windows.
OpenFailure OpenFailureOf(unsigned long systemError);

// Opens a regular file, or a symbolic link that ends at one, for reading in binary. Anything
// else is refused before it is opened (its type is looked up first) and checked again once
// open, so a pipe or device put in a file's place meanwhile is never waited on or read.
// nullptr, with `failure` set, when the file cannot be opened. The file may meanwhile be
// read, written, renamed or replaced by others.
FILE* OpenFileForReading(const std::wstring& path, OpenFailure& failure);

// For tests: `hook` is called with the path at the start of every OpenFileForReading, on
// the thread that opens, so that a test can hold a file up as a hung share would. An
// empty function ends it.
void SetOpenForReadingHook(std::function<void(const std::wstring&)> hook);

// fopen for a wide path; `mode` as for fopen ("rb", "wb"...). nullptr on failure. "rb"
// opens as OpenFileForReading does.
FILE* OpenFile(const std::wstring& path, const char* mode);
// The size of an open regular file; -1 when it has none (a pipe, a device) or cannot be told.
int64_t OpenFileSize(FILE* file);
// Moves an open file to `offset` bytes from its start (beyond 2 GB too); false on failure.
bool SeekOpenFile(FILE* file, uint64_t offset);

// A regular file opened for reading (OpenFileForReading), held to the size it had when
// opened: its start and any part are read on demand, and the whole file in one piece of
// that size, so that a file is read whole only once it is known to be wanted. A file that
// grows or shrinks meanwhile fails to read rather than giving part of what it became.
class ReadableFile {
 public:
  explicit ReadableFile(const std::wstring& path);
  ~ReadableFile();
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  // Why the file could not be opened (OpenFileForReading); None when it is open.
  OpenFailure Failure() const { return failure_; }
  // -1 for a file that has no size (a pipe, a device) or is not open.
  int64_t Size() const { return size_; }
  // `into.size()` bytes from `offset`; false when the file holds fewer there or cannot be read.
  bool ReadAt(uint64_t offset, std::span<uint8_t> into);
  // The whole file into one allocation of its size; false with a reason ("not a regular
  // file", "larger than N bytes", "changed while it was read"...) when the file has no
  // size, is larger than `largest`, cannot be read or changed size meanwhile.
  bool ReadAll(uint64_t largest, std::string& contents, std::string& reason);

 private:
  OpenFailure failure_ = OpenFailure::None;
  FILE* file_ = nullptr;
  int64_t size_ = -1;
};

bool FileExists(const std::wstring& path);  // a file or a folder
bool IsFolder(const std::wstring& path);
bool RemoveFile(const std::wstring& path);
// Removes an empty folder.
bool RemoveFolder(const std::wstring& path);
// Removes a folder and everything below it; true when it is gone (or was never there).
bool RemoveFolderTree(const std::wstring& path);

// Renames `from` to `to`, replacing `to` if it exists. On failure both stay as they were.
bool ReplaceFile(const std::wstring& from, const std::wstring& to);

// Creates the folder and every missing parent. True when the folder exists afterwards.
// Callers hand it Windows-style paths ("\" separated), so on POSIX "\" also separates.
bool CreateFolderWithParents(const std::wstring& path);

// A name for a temporary file in the same folder as `target`, unique to this process
// and call, so that writing it and renaming it over `target` replaces it in one step.
std::wstring TemporaryNameBeside(const std::wstring& target);

// Reads the whole file into one allocation of its size (ReadableFile::ReadAll); false
// when it cannot be opened or read, is not a regular file or changed size meanwhile.
bool ReadWholeFile(const std::wstring& path, std::string& contents);

// Writes `contents` to a temporary file beside `path` and renames it over `path`: the
// file appears complete or not at all, and a file that was there stays as it was when
// anything fails. The folder must exist.
bool ReplaceFileContents(const std::wstring& path, std::string_view contents);

// ReplaceFileContents after creating the parent folders.
bool WriteWholeFileAtomically(const std::wstring& path, std::string_view contents);

}  // namespace platform

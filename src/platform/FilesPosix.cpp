#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Files.h"
#include "platform/Strings.h"

namespace platform {

OpenFailure OpenFailureOf(unsigned long systemError) {
  switch (static_cast<int>(systemError)) {
    case ENOENT:
    case ENOTDIR:
      return OpenFailure::Missing;
    case EACCES:
    case EPERM:
      return OpenFailure::Denied;
    case EISDIR:
      return OpenFailure::NotRegularFile;
    case ENAMETOOLONG:
      return OpenFailure::PathTooLong;
    default:
      return OpenFailure::Unreadable;
  }
}

// Opened without waiting (a pipe with no writer would hold open() for good) and without
// becoming the controlling terminal; the descriptor blocks again once it is known to be a
// regular file, whose reads never wait on another party.
FILE* OpenFileForReading(const std::wstring& path, OpenFailure& failure) {
  const std::string native = ToUtf8(path);
  struct stat info;
  if (stat(native.c_str(), &info) != 0) {
    failure = OpenFailureOf(errno);
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    failure = OpenFailure::NotRegularFile;
    return nullptr;
  }
  const int descriptor = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    failure = OpenFailureOf(errno);
    return nullptr;
  }
  // What was looked up may have been replaced before it was opened.
  const bool known = fstat(descriptor, &info) == 0;
  failure = known && !S_ISREG(info.st_mode) ? OpenFailure::NotRegularFile : OpenFailure::Unreadable;
  const int flags = fcntl(descriptor, F_GETFL);
  FILE* file = nullptr;
  if (known && S_ISREG(info.st_mode) && flags != -1 && fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0) {
    file = fdopen(descriptor, "rb");
  }
  if (file == nullptr) {
    close(descriptor);
    return nullptr;
  }
  failure = OpenFailure::None;
  return file;
}

FILE* OpenFile(const std::wstring& path, const char* mode) {
  if (std::strcmp(mode, "rb") == 0) {
    OpenFailure failure = OpenFailure::None;
    return OpenFileForReading(path, failure);
  }
  return std::fopen(ToUtf8(path).c_str(), mode);
}

int64_t OpenFileSize(FILE* file) {
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return info.st_size;
}

bool SeekOpenFile(FILE* file, uint64_t offset) {
  return offset <= static_cast<uint64_t>(INT64_MAX) && fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool FileExists(const std::wstring& path) {
  struct stat info;
  return stat(ToUtf8(path).c_str(), &info) == 0;
}

bool IsFolder(const std::wstring& path) {
  struct stat info;
  return stat(ToUtf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool RemoveFile(const std::wstring& path) { return unlink(ToUtf8(path).c_str()) == 0; }

bool RemoveFolder(const std::wstring& path) { return rmdir(ToUtf8(path).c_str()) == 0; }

bool ReplaceFile(const std::wstring& from, const std::wstring& to) {
  return std::rename(ToUtf8(from).c_str(), ToUtf8(to).c_str()) == 0;
}

bool CreateFolderWithParents(const std::wstring& path) {
  std::string native = ToUtf8(path);
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  if (native.empty()) return false;
  for (size_t i = 1; i <= native.size(); ++i) {
    if (i < native.size() && native[i] != '/') continue;
    const std::string prefix = native.substr(0, i);
    if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  struct stat info;
  return stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace platform

/*
 * Carries out the file and folder operations with POSIX calls. A path is turned into UTF-8 and
 * then into a PathAt, whose folder and name go to openat and its relatives once Reached() holds.
 * Opening for reading checks the file's type before and after the open, while opening for writing
 * uses fopen or rebuilds its effect from openat and fdopen. Most functions report only success or
 * failure; OpenRegularFile also gives the reason.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Files.h"
#include "platform/LongPathsPosix.h"
#include "platform/Strings.h"

namespace platform {

OpenFailure OpenFailureOf(unsigned long systemError) {
  switch (static_cast<int>(systemError)) {
    case ENOENT:
    // ENOTDIR means that a part of the path used as a folder is something else, so nothing can
    // exist below it.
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

namespace {

// stat() for a path of any length.
bool StatAt(const std::string& path, struct stat& info) {
  const PathAt at(path);
  return at.Reached() && fstatat(at.Folder(), at.Name(), &info, 0) == 0;
}

// The open() flags of an fopen() mode that writes: "w", "a", with "+" and "b".
int WritingFlags(const char* mode) {
  const bool both = std::strchr(mode, '+') != nullptr;
  const int access = both ? O_RDWR : O_WRONLY;
  if (mode[0] == 'a') return access | O_CREAT | O_APPEND;
  if (mode[0] == 'w') return access | O_CREAT | O_TRUNC;
  // An "r" mode never creates or empties a file: "r+" gives O_RDWR alone.
  return both ? O_RDWR : O_RDONLY;
}

}  // namespace

// Opened without waiting (a pipe with no writer would hold open() for good) and without
// becoming the controlling terminal; the descriptor blocks again once it is known to be a
// regular file, whose reads never wait on another party.
FILE* OpenRegularFile(const std::wstring& path, OpenFailure& failure) {
  const PathAt at(ToUtf8(path));
  struct stat info;
  if (!at.Reached() || fstatat(at.Folder(), at.Name(), &info, 0) != 0) {
    failure = OpenFailureOf(errno);
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    failure = OpenFailure::NotRegularFile;
    return nullptr;
  }
  const int descriptor = openat(at.Folder(), at.Name(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    failure = OpenFailureOf(errno);
    return nullptr;
  }
  // What was looked up may have been replaced before it was opened.
  const bool known = fstat(descriptor, &info) == 0;
  // Set ahead for the steps below, so a failing fcntl or fdopen leaves Unreadable behind without
  // setting it again.
  failure = known && !S_ISREG(info.st_mode) ? OpenFailure::NotRegularFile : OpenFailure::Unreadable;
  const int flags = fcntl(descriptor, F_GETFL);
  FILE* file = nullptr;
  if (known && S_ISREG(info.st_mode) && flags != -1 && fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0) {
    file = fdopen(descriptor, "rb");
  }
  if (file == nullptr) {
    // Until fdopen succeeds the descriptor belongs to this function; afterwards fclose on the
    // stream closes it.
    close(descriptor);
    return nullptr;
  }
  failure = OpenFailure::None;
  return file;
}

FILE* OpenFile(const std::wstring& path, const char* mode) {
  // Only the exact text "rb" takes this way, with the type checks and the hook; the reason for a
  // failure is dropped.
  if (std::strcmp(mode, "rb") == 0) {
    OpenFailure failure = OpenFailure::None;
    return OpenFileForReading(path, failure);
  }
  const PathAt at(ToUtf8(path));
  if (!at.Reached()) return nullptr;
  // AT_FDCWD means the name is taken as from the current folder, just as fopen does. With any
  // other folder fopen has no way to start there, so the descriptor is opened first.
  if (at.Folder() == AT_FDCWD) return std::fopen(at.Name(), mode);
  // fdopen neither creates nor empties a file, so WritingFlags has to ask for both here. 0666,
  // less the umask, is what fopen gives a new file.
  const int descriptor = openat(at.Folder(), at.Name(), WritingFlags(mode) | O_CLOEXEC, 0666);
  if (descriptor < 0) return nullptr;
  FILE* file = fdopen(descriptor, mode);
  if (file == nullptr) close(descriptor);
  return file;
}

int64_t OpenFileSize(FILE* file) {
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return info.st_size;
}

bool SeekOpenFile(FILE* file, uint64_t offset) {
  // The range is checked before the cast, which could otherwise turn a large offset into a
  // negative one.
  return offset <= static_cast<uint64_t>(INT64_MAX) && fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool FileExists(const std::wstring& path) {
  struct stat info;
  return StatAt(ToUtf8(path), info);
}

bool IsFolder(const std::wstring& path) {
  struct stat info;
  return StatAt(ToUtf8(path), info) && S_ISDIR(info.st_mode);
}

bool RemoveFile(const std::wstring& path) {
  const PathAt at(ToUtf8(path));
  // unlinkat does not follow a final symbolic link: the link goes and its target stays.
  return at.Reached() && unlinkat(at.Folder(), at.Name(), 0) == 0;
}

bool RemoveFolder(const std::wstring& path) {
  const PathAt at(ToUtf8(path));
  return at.Reached() && unlinkat(at.Folder(), at.Name(), AT_REMOVEDIR) == 0;
}

bool ReplaceFile(const std::wstring& from, const std::wstring& to) {
  const PathAt source(ToUtf8(from));
  const PathAt target(ToUtf8(to));
  // A rename replaces an existing target in one step but cannot cross file systems, so temporary
  // files are made beside their target.
  return source.Reached() && target.Reached() &&
         renameat(source.Folder(), source.Name(), target.Folder(), target.Name()) == 0;
}

bool CreateFolderWithParents(const std::wstring& path) {
  std::string native = ToUtf8(path);
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  if (native.empty()) return false;
  // Each prefix that ends before a separator or at the end is made in turn: "/a/b" makes "/a" at i
  // = 2 and "/a/b" at i = 4. Starting at 1 passes over a leading slash, whose prefix would be
  // empty.
  for (size_t i = 1; i <= native.size(); ++i) {
    if (i < native.size() && native[i] != '/') continue;
    const PathAt prefix(native.substr(0, i));
    // EEXIST is accepted because parents usually exist and another process may make one meanwhile.
    // It is also what a plain file of that name gives, hence the folder check at the end.
    if (!prefix.Reached() || (mkdirat(prefix.Folder(), prefix.Name(), 0777) != 0 && errno != EEXIST)) return false;
  }
  struct stat info;
  return StatAt(native, info) && S_ISDIR(info.st_mode);
}

}  // namespace platform

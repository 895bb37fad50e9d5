#include <windows.h>
// <windows.h> maps ReplaceFile to ReplaceFileW; ours is the platform function of Files.h.
#undef ReplaceFile

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <cstring>

#include "platform/Files.h"
#include "platform/LongPathsWin32.h"
#include "platform/Strings.h"

namespace platform {

namespace {
DWORD Attributes(const std::wstring& path) { return GetFileAttributesW(Win32Path(path).c_str()); }
}  // namespace

OpenFailure OpenFailureOf(unsigned long systemError) {
  switch (systemError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return OpenFailure::Missing;
    case ERROR_ACCESS_DENIED:
      return OpenFailure::Denied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return OpenFailure::Locked;
    case ERROR_FILENAME_EXCED_RANGE:
      return OpenFailure::PathTooLong;
    default:
      return OpenFailure::Unreadable;
  }
}

// A file opened for reading lets others read, write, delete and rename it meanwhile: a
// conversion that replaces a file another thread is reading then replaces it rather
// than failing (the C runtime's own open refuses deleting). A folder answers "access
// denied" to CreateFileW, so its attributes are looked at first; a device (a name such as
// "NUL" or "COM1") is told by its handle's type.
FILE* OpenRegularFile(const std::wstring& path, OpenFailure& failure) {
  const DWORD attributes = Attributes(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    failure = OpenFailure::NotRegularFile;
    return nullptr;
  }
  HANDLE handle = CreateFileW(Win32Path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    failure = OpenFailureOf(GetLastError());
    return nullptr;
  }
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    failure = OpenFailure::NotRegularFile;
    CloseHandle(handle);
    return nullptr;
  }
  failure = OpenFailure::Unreadable;
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (descriptor == -1) {
    CloseHandle(handle);
    return nullptr;
  }
  FILE* file = _fdopen(descriptor, "rb");
  if (file == nullptr) {
    _close(descriptor);  // closes the handle too
    return nullptr;
  }
  failure = OpenFailure::None;
  return file;
}

FILE* OpenFile(const std::wstring& path, const char* mode) {
  if (std::strcmp(mode, "rb") != 0) return _wfopen(Win32Path(path).c_str(), FromUtf8(mode).c_str());
  OpenFailure failure = OpenFailure::None;
  return OpenFileForReading(path, failure);
}

int64_t OpenFileSize(FILE* file) {
  struct _stat64 info;
  if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFREG) == 0) return -1;
  return info.st_size;
}

bool SeekOpenFile(FILE* file, uint64_t offset) {
  return offset <= static_cast<uint64_t>(INT64_MAX) && _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
}

bool FileExists(const std::wstring& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool RemoveFile(const std::wstring& path) { return DeleteFileW(Win32Path(path).c_str()) != 0; }

bool RemoveFolder(const std::wstring& path) { return RemoveDirectoryW(Win32Path(path).c_str()) != 0; }

bool ReplaceFile(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(Win32Path(from).c_str(), Win32Path(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool CreateFolderWithParents(const std::wstring& path) {
  if (path.empty()) return false;
  // A relative path is taken from the current folder.
  const std::wstring full = FullPath(path);
  // Each folder from the root down; one that exists already (or is refused) is passed over,
  // and whether the whole path is a folder at the end decides.
  for (size_t end = RootLength(full); end <= full.size(); ++end) {
    if (end < full.size() && full[end] != L'\\') continue;
    if (end == 0 || full[end - 1] == L'\\') continue;
    CreateDirectoryW(Win32Path(full.substr(0, end)).c_str(), nullptr);
  }
  return IsFolder(full);
}

}  // namespace platform

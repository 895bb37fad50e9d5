#include <windows.h>
#include <shlobj.h>
// <windows.h> maps ReplaceFile to ReplaceFileW; ours is the platform function of Files.h.
#undef ReplaceFile

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>

#include "platform/Files.h"
#include "platform/Strings.h"

namespace platform {

FILE* OpenFile(const std::wstring& path, const char* mode) {
  return _wfopen(path.c_str(), FromUtf8(mode).c_str());
}

int64_t OpenFileSize(FILE* file) {
  struct _stat64 info;
  if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFREG) == 0) return -1;
  return info.st_size;
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool RemoveFile(const std::wstring& path) { return DeleteFileW(path.c_str()) != 0; }

bool ReplaceFile(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool CreateFolderWithParents(const std::wstring& path) {
  std::wstring native = path;
  for (wchar_t& c : native) {
    if (c == L'/') c = L'\\';
  }
  // The shell call wants a full path; a relative one is taken from the current folder.
  wchar_t full[MAX_PATH * 4];
  const DWORD length = GetFullPathNameW(native.c_str(), static_cast<DWORD>(std::size(full)), full, nullptr);
  if (length > 0 && length < std::size(full)) native = full;
  SHCreateDirectoryExW(nullptr, native.c_str(), nullptr);
  return IsFolder(native);
}

}  // namespace platform

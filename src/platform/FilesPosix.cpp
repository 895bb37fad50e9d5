#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/Files.h"
#include "platform/Strings.h"

namespace platform {

FILE* OpenFile(const std::wstring& path, const char* mode) { return std::fopen(ToUtf8(path).c_str(), mode); }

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

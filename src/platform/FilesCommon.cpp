#include <atomic>
#include <string>

#include "platform/Files.h"

#ifdef _WIN32
#include <process.h>
#define QUENVAR_GETPID _getpid
#else
#include <unistd.h>
#define QUENVAR_GETPID getpid
#endif

namespace platform {

std::wstring TemporaryNameBeside(const std::wstring& target) {
  static std::atomic<unsigned> counter{0};
  return target + L".~" + std::to_wstring(QUENVAR_GETPID()) + L"-" + std::to_wstring(++counter) + L".tmp";
}

bool ReadWholeFile(const std::wstring& path, std::string& contents) {
  FILE* file = OpenFile(path, "rb");
  if (!file) return false;
  contents.clear();
  char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.append(buffer, got);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

bool WriteWholeFileAtomically(const std::wstring& path, const std::string& contents) {
  const size_t slash = path.find_last_of(L"/\\");
  if (slash != std::wstring::npos && slash > 0) CreateFolderWithParents(path.substr(0, slash));
  const std::wstring temporary = TemporaryNameBeside(path);
  FILE* file = OpenFile(temporary, "wb");
  if (!file) return false;
  bool ok = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  if (ok) ok = ReplaceFile(temporary, path);
  if (!ok) RemoveFile(temporary);
  return ok;
}

}  // namespace platform

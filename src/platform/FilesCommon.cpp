/*
 * Builds reading and replacing of whole files out of the platform's OpenFile, ReplaceFile and
 * folder calls. A write goes to a temporary name first and reaches the real one by a rename, after
 * the data has been flushed and the file closed without error.
 */
#include <atomic>
#include <cstdint>
#include <exception>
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
  // Atomic, so that threads asking at the same moment get different numbers. In process 42 the
  // first call for a.jpg gives a.jpg.~42-1.tmp.
  static std::atomic<unsigned> counter{0};
  return target + L".~" + std::to_wstring(QUENVAR_GETPID()) + L"-" + std::to_wstring(++counter) + L".tmp";
}

// The file is read in one piece of the size it has when opened; a file that grows
// meanwhile, or whose size cannot be told, has the rest appended.
bool ReadWholeFile(const std::wstring& path, std::string& contents) {
  FILE* file = OpenFile(path, "rb");
  if (!file) return false;
  contents.clear();
  const int64_t size = OpenFileSize(file);
  try {
    if (size > 0) contents.resize(static_cast<size_t>(size));
  } catch (const std::exception&) {
    std::fclose(file);
    return false;
  }
  // Cuts the string to what was really read, in case the file shrank. With an unknown size (-1)
  // the string is still empty here and the loop below reads everything.
  contents.resize(std::fread(contents.data(), 1, contents.size(), file));
  char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.append(buffer, got);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

bool ReplaceFileContents(const std::wstring& path, std::string_view contents) {
  const std::wstring temporary = TemporaryNameBeside(path);
  FILE* file = OpenFile(temporary, "wb");
  if (!file) return false;
  bool ok = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
  // The call stands before `&& ok` so that it runs even after a failed write; the same order below
  // makes sure the file is closed.
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  if (ok) ok = ReplaceFile(temporary, path);
  if (!ok) RemoveFile(temporary);
  return ok;
}

bool WriteWholeFileAtomically(const std::wstring& path, std::string_view contents) {
  const size_t slash = path.find_last_of(L"/\\");
  // The result is not needed: without the folder, opening the temporary file fails and that is
  // reported.
  if (slash != std::wstring::npos && slash > 0) CreateFolderWithParents(path.substr(0, slash));
  return ReplaceFileContents(path, contents);
}

}  // namespace platform

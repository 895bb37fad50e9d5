/*
 * Creates a numbered folder under the system's temporary folder and deletes its whole tree with
 * the object.
 */
#include "TempFolder.h"

#include <atomic>
#include <stdexcept>

#include "platform/Files.h"
#include "platform/Strings.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

std::wstring SystemTempFolder() {
#ifdef _WIN32
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  std::wstring path(buffer, length);
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return path;
#else
  return L"/tmp";
#endif
}

int ProcessId() {
#ifdef _WIN32
  return static_cast<int>(GetCurrentProcessId());
#else
  return static_cast<int>(getpid());
#endif
}

}  // namespace

TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  // The process id separates programs running at once, the counter the objects within one: process
  // 4242 starts with /tmp/quenvar-test-4242-1 on POSIX.
  path_ = SystemTempFolder() + L"/quenvar-test-" + std::to_wstring(ProcessId()) + L"-" + std::to_wstring(++counter);
  // Clears what an earlier process with the same id may have left.
  platform::RemoveFolderTree(path_);
  if (!platform::CreateFolderWithParents(path_)) throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() { platform::RemoveFolderTree(path_); }

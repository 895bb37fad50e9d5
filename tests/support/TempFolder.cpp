/*
 * Makes a folder for one test and deletes the whole tree when the object ends. The name joins the
 * process id and a counter, which keeps apart test processes that run side by side as well as
 * several folders within one process.
 */
#include "TempFolder.h"

#include <atomic>
#include <stdexcept>
#include <vector>

#include "platform/Files.h"
#include "platform/FolderListing.h"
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
  path_ = SystemTempFolder() + L"/quenvar-test-" + std::to_wstring(ProcessId()) + L"-" + std::to_wstring(++counter);
  // Process ids recur, so a folder left under the same name by an earlier run is cleared first.
  RemoveFolderTree(path_);
  if (!platform::CreateFolderWithParents(path_)) throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() { RemoveFolderTree(path_); }

bool RemoveFolderTree(const std::wstring& path) {
  std::vector<platform::FolderEntry> entries;
  // A path that can't be listed counts as gone only if nothing exists there.
  if (!platform::ListFolder(path, entries)) return !platform::FileExists(path);
  for (const auto& entry : entries) {
    // Following these two would recurse into the folder itself or its parent.
    if (entry.name == L"." || entry.name == L"..") continue;
    const std::wstring child = path + L"/" + entry.name;
    if (entry.isFolder) {
      RemoveFolderTree(child);
    } else {
      platform::RemoveFile(child);
    }
  }
  platform::RemoveFolder(path);
  return !platform::FileExists(path);
}

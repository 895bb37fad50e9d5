/*
 * Lists a folder through the Win32 find calls, turning the attribute bits of each record into
 * entry flags and giving the reason when the search cannot start.
 */
#include <windows.h>

#include "platform/FolderListing.h"
#include "platform/LongPathsWin32.h"

namespace platform {

bool ListFolder(const std::wstring& folder, std::vector<FolderEntry>& entries, OpenFailure* failure) {
  entries.clear();
  std::wstring pattern = Win32Path(folder);
  if (!pattern.empty() && pattern.back() != L'/' && pattern.back() != L'\\') pattern += L'\\';
  pattern += L"*.*";
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) {
    if (failure) *failure = OpenFailureOf(GetLastError());
    return false;
  }
  // FindFirstFileW has already filled data with the first match, so it is stored before
  // FindNextFileW overwrites it.
  do {
    FolderEntry entry;
    entry.name = data.cFileName;
    entry.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    entries.push_back(std::move(entry));
  } while (FindNextFileW(search, &data));
  FindClose(search);
  if (failure) *failure = OpenFailure::None;
  return true;
}

}  // namespace platform

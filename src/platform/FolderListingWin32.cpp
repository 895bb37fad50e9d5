/*
 * Walks a folder with the Win32 find calls and keeps the order in which they return the entries.
 */
#include <windows.h>

#include "platform/FolderListing.h"
#include "platform/LongPathsWin32.h"

namespace platform {

bool ListFolder(const std::wstring& folder, std::vector<FolderEntry>& entries) {
  entries.clear();
  std::wstring pattern = Win32Path(folder);
  // C:\Photos becomes C:\Photos\*.*, which also matches names without a dot. An empty path gets no
  // separator, which would mean the root of the drive.
  if (!pattern.empty() && pattern.back() != L'/' && pattern.back() != L'\\') pattern += L'\\';
  pattern += L"*.*";
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    entries.push_back({data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(search, &data));
  FindClose(search);
  return true;
}

}  // namespace platform

/*
 * Collects the names with a folder flag, sorts them, then converts them to wide strings. The order
 * is that of the UTF-8 bytes, so "B" comes before "a".
 */
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/FolderListing.h"
#include "platform/Strings.h"

namespace platform {

bool ListFolder(const std::wstring& folder, std::vector<FolderEntry>& entries) {
  entries.clear();
  const std::string native = ToUtf8(folder);
  DIR* dir = opendir(native.c_str());
  if (!dir) return false;
  std::vector<std::pair<std::string, bool>> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    bool isFolder = entry->d_type == DT_DIR;
    // The type is not settled for these two: some file systems do not supply it, and a link counts
    // as what it points to. A broken link is listed as no folder.
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat info;
      isFolder = stat((native + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    names.emplace_back(name, isFolder);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  entries.reserve(names.size());
  for (const auto& [name, isFolder] : names) entries.push_back({FromUtf8(name), isFolder});
  return true;
}

}  // namespace platform

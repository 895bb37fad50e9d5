/*
 * Lists a folder in two steps: the raw names and types are gathered while the directory is open,
 * then sorted and converted to wide text. PathAt carries a folder path too long for one system
 * call, and Classify settles what the directory record alone does not tell. On failure the list is
 * left empty.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/FolderListing.h"
#include "platform/LongPathsPosix.h"
#include "platform/Strings.h"

namespace platform {

namespace {

// What a link, or an entry whose type the listing does not tell, leads to.
void Classify(DIR* dir, const char* name, FolderEntry& entry) {
  struct stat info;
  if (fstatat(dirfd(dir), name, &info, 0) != 0) return;  // a link that leads nowhere
  entry.isFolder = S_ISDIR(info.st_mode);
  entry.isSpecial = !entry.isFolder && !S_ISREG(info.st_mode);
}

}  // namespace

bool ListFolder(const std::wstring& folder, std::vector<FolderEntry>& entries, OpenFailure* failure) {
  entries.clear();
  const PathAt at(ToUtf8(folder));
  const int descriptor = at.Reached() ? openat(at.Folder(), at.Name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  DIR* dir = descriptor >= 0 ? fdopendir(descriptor) : nullptr;
  if (!dir) {
    // errno is read before close, which may overwrite it. The descriptor is still ours to close
    // here, because only a successful fdopendir takes it over.
    if (failure) *failure = OpenFailureOf(errno);
    if (descriptor >= 0) close(descriptor);
    return false;
  }
  std::vector<std::pair<std::string, FolderEntry>> named;
  while (const dirent* found = readdir(dir)) {
    FolderEntry entry;
    entry.isLink = found->d_type == DT_LNK;
    entry.isFolder = found->d_type == DT_DIR;
    entry.isSpecial = found->d_type != DT_DIR && found->d_type != DT_REG && found->d_type != DT_LNK &&
                      found->d_type != DT_UNKNOWN;
    // A link to a folder ends with both isLink and isFolder set; a link that leads nowhere keeps
    // isLink alone.
    if (found->d_type == DT_UNKNOWN || found->d_type == DT_LNK) Classify(dir, found->d_name, entry);
    named.emplace_back(found->d_name, entry);
  }
  closedir(dir);
  std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  entries.reserve(named.size());
  for (auto& [name, entry] : named) {
    entry.name = FromUtf8(name);
    entries.push_back(std::move(entry));
  }
  if (failure) *failure = OpenFailure::None;
  return true;
}

}  // namespace platform

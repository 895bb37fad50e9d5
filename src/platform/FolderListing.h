#pragma once
#include <string>
#include <vector>

namespace platform {

struct FolderEntry {
  std::wstring name;  // the entry's own name, without any folder
  bool isFolder = false;
};

// Every entry of `folder`, hidden and system ones included, with "." and ".." listed
// as folders the way the Windows listing reports them. The POSIX listing is sorted by
// name so that runs number their files predictably. False when the folder cannot be
// listed (missing, no access); `entries` is then empty.
bool ListFolder(const std::wstring& folder, std::vector<FolderEntry>& entries);

}  // namespace platform

#pragma once
#include <string>
#include <vector>

#include "platform/Files.h"

namespace platform {

struct FolderEntry {
  std::wstring name;  // the entry's own name, without any folder
  bool isFolder = false;  // a folder, or a link (symbolic link, junction) that leads to one
  // A pipe, socket or device (or a link that leads to one): nothing to open as a file. A
  // link that leads nowhere is neither this nor a folder: a file that is not there.
  bool isSpecial = false;
  bool isLink = false;  // a symbolic link or a junction, whatever it leads to
};

// Every entry of `folder`, hidden and system ones included, with "." and ".." listed
// as folders the way the Windows listing reports them. The POSIX listing is sorted by
// name so that runs number their files predictably. False when the folder cannot be
// listed (missing, no access), with `failure`, when given, saying why; `entries` is
// then empty.
bool ListFolder(const std::wstring& folder, std::vector<FolderEntry>& entries, OpenFailure* failure = nullptr);

}  // namespace platform

#pragma once
// Whether two paths may name one file, as the file system that holds them would tell.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The path made absolute and compared as the file system compares names: two spellings
// of one file ("C:\Photos\Фото.png" and "c:/photos/./фото.PNG") give one key. Names that
// differ only in case give one key everywhere, because a folder may sit on a file system
// that ignores case even where the system's own does not; so equal keys mean "may be one
// file", different keys "never one file".
std::wstring SameFileKey(const std::wstring& path);

// Which file or folder the file system holds under a name: its device and inode on POSIX,
// its volume serial number and file index on Windows. Taken through symbolic links and
// junctions, so every way of reaching one folder (a link, a junction, a bind mount) gives
// one identity.
struct FileId {
  uint64_t volume = 0;
  uint64_t index = 0;
  auto operator<=>(const FileId&) const = default;
};

// Nothing when the path cannot be reached.
std::optional<FileId> IdentityOf(const std::wstring& path);

}  // namespace platform

/*
 * Tells on POSIX whether two paths may lead to one file, in two ways. SameFileKey works on the
 * name: the path is made absolute, tidied, its folder resolved and the result case folded, so it
 * also serves a file not yet made. IdentityOf asks the file system instead and needs something to
 * exist there.
 */
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "platform/CaseFold.h"
#include "platform/FileIdentity.h"
#include "platform/LongPathsPosix.h"
#include "platform/Strings.h"

namespace platform {

namespace {

// An absolute path without "." and ".." parts or repeated separators.
std::wstring Normalised(const std::wstring& absolute) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  while (start <= absolute.size()) {
    size_t end = absolute.find(L'/', start);
    if (end == std::wstring::npos) end = absolute.size();
    const std::wstring part = absolute.substr(start, end - start);
    if (part == L"..") {
      // At the root there is nothing left to drop: "/a/./b//../c" gives "/a/c", and "/.." gives
      // "/".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::wstring path;
  for (const std::wstring& part : parts) path += L"/" + part;
  return path.empty() ? L"/" : path;
}

std::wstring Absolute(const std::wstring& path) {
  if (!path.empty() && path[0] == L'/') return path;
  // Given no buffer, getcwd allocates one with malloc, hence free as the deleter.
  std::unique_ptr<char, decltype(&free)> current(getcwd(nullptr, 0), &free);
  return (current ? FromUtf8(current.get()) : std::wstring()) + L"/" + path;
}

}  // namespace

std::wstring SameFileKey(const std::wstring& path) {
  std::wstring full = Normalised(Absolute(path));
  // The folder as the system resolves it, through its symbolic links, when it exists;
  // the file itself need not exist yet.
  const size_t slash = full.find_last_of(L'/');
  if (slash != 0) {
    char resolved[PATH_MAX];
    if (realpath(ToUtf8(full.substr(0, slash)).c_str(), resolved) != nullptr) {
      full = FromUtf8(resolved) + full.substr(slash);
    }
  }
  // Folded last, because realpath needs the real spelling where case matters.
  return CaseFolded(full);
}

std::optional<FileId> IdentityOf(const std::wstring& path) {
  const PathAt at(ToUtf8(path));
  struct stat info;
  // Flag 0 follows a final symbolic link, so a link shares its target's identity.
  if (!at.Reached() || fstatat(at.Folder(), at.Name(), &info, 0) != 0) return std::nullopt;
  return FileId{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

}  // namespace platform

/*
 * Turns paths into the form that Win32 calls take beyond MAX_PATH, and back again. Win32Path
 * resolves a path with FullPath before adding the prefix, because Windows takes a prefixed path
 * literally and no longer resolves "..", "/" or relative parts in it. The length of the full path
 * decides, so a short relative name in a deep folder gets the prefix too.
 */
#include "platform/LongPathsWin32.h"

#include <windows.h>

#include <algorithm>

namespace platform {

namespace {
// The shortest path the classic calls may refuse: a folder needs room for a file name
// of 8.3 characters below MAX_PATH.
constexpr size_t kClassicLimit = MAX_PATH - 12;

constexpr wchar_t kExtended[] = L"\\\\?\\";
constexpr wchar_t kExtendedUnc[] = L"\\\\?\\UNC\\";
constexpr wchar_t kDevice[] = L"\\\\.\\";

// Device paths count as well, so neither kind is resolved or prefixed again.
bool IsExtended(const std::wstring& path) { return path.starts_with(kExtended) || path.starts_with(kDevice); }
}  // namespace

std::wstring FullPath(const std::wstring& path) {
  std::wstring native = path;
  std::replace(native.begin(), native.end(), L'/', L'\\');
  if (native.empty() || IsExtended(native)) return native;
  const DWORD needed = GetFullPathNameW(native.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return native;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(native.c_str(), needed, full.data(), nullptr);
  // A call that succeeds returns the length without the closing zero, so it is below `needed`.
  // Anything else means the path outgrew the buffer between the two calls, as when the current
  // folder changed.
  if (length == 0 || length >= needed) return native;
  full.resize(length);
  return full;
}

size_t RootLength(const std::wstring& fullPath) {
  size_t start = 0;
  bool network = false;
  // Tested first, because a path with this prefix also starts with kExtended.
  if (fullPath.starts_with(kExtendedUnc)) {
    start = std::size(kExtendedUnc) - 1;
    network = true;
  } else if (IsExtended(fullPath)) {
    start = std::size(kExtended) - 1;
  } else if (fullPath.starts_with(L"\\\\")) {
    start = 2;
    network = true;
  }
  if (network) {
    // \\server\share\ : the share is the root.
    const size_t server = fullPath.find(L'\\', start);
    if (server == std::wstring::npos) return fullPath.size();
    const size_t share = fullPath.find(L'\\', server + 1);
    return share == std::wstring::npos ? fullPath.size() : share + 1;
  }
  // In \\?\C:\Photos the start is 4 and the root 7 characters long. The minimum covers a bare
  // "C:", which has no third character.
  if (fullPath.size() >= start + 2 && fullPath[start + 1] == L':') return std::min(fullPath.size(), start + 3);
  return start;
}

std::wstring Win32Path(const std::wstring& path) {
  if (IsExtended(path)) return path;
  const std::wstring full = FullPath(path);
  if (full.size() < kClassicLimit || IsExtended(full) || RootLength(full) == 0) return path;
  // The prefix takes the place of the two leading backslashes: \\server\share\a becomes
  // \\?\UNC\server\share\a.
  if (full.starts_with(L"\\\\")) return kExtendedUnc + full.substr(2);
  return kExtended + full;
}

std::wstring PlainPath(const std::wstring& path) {
  if (path.starts_with(kExtendedUnc)) return L"\\\\" + path.substr(std::size(kExtendedUnc) - 1);
  if (path.starts_with(kExtended)) return path.substr(std::size(kExtended) - 1);
  return path;
}

}  // namespace platform

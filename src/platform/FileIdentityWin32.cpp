#include <windows.h>

#include "platform/FileIdentity.h"
#include "platform/LongPathsWin32.h"

namespace platform {

// NTFS compares names by upper-casing each character through its own table, which
// follows the invariant simple upper-case mapping.
std::wstring SameFileKey(const std::wstring& path) {
  const std::wstring full = PlainPath(FullPath(path));
  if (full.empty()) return full;
  const int length = static_cast<int>(full.size());
  std::wstring key(full.size(), L'\0');
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, full.c_str(), length, key.data(), length, nullptr,
                    nullptr, 0) != length) {
    return full;
  }
  return key;
}

}  // namespace platform

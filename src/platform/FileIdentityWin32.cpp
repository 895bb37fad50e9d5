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

// A folder opens only with backup semantics; asking for no access at all lets the call
// through whatever locks others hold on the file.
std::optional<FileId> IdentityOf(const std::wstring& path) {
  HANDLE handle = CreateFileW(Win32Path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(handle, &information) != 0;
  CloseHandle(handle);
  if (!known) return std::nullopt;
  return FileId{information.dwVolumeSerialNumber,
                (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

}  // namespace platform

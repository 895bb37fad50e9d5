#include <windows.h>
#include <shellapi.h>

#include <string>

#include "platform/LongPathsWin32.h"

namespace platform {

namespace {
// The shell opens nothing longer than MAX_PATH; a long folder is opened by its short
// (8.3) name when the volume keeps those and that name is short enough.
std::wstring ShellOpenablePath(const std::wstring& path) {
  const std::wstring extended = Win32Path(path);
  if (extended == path) return path;
  const DWORD needed = GetShortPathNameW(extended.c_str(), nullptr, 0);
  if (needed == 0) return path;
  std::wstring shortName(needed, L'\0');
  const DWORD length = GetShortPathNameW(extended.c_str(), shortName.data(), needed);
  if (length == 0 || length >= needed) return path;
  shortName = PlainPath(shortName.substr(0, length));
  return shortName.size() < MAX_PATH ? shortName : path;
}
}  // namespace

void LaunchFileManager(const std::wstring& path) {
  ShellExecuteW(nullptr, L"open", ShellOpenablePath(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace platform

/*
 * Converts between nanoseconds since 1970 and the 64-bit step count that Windows splits into two
 * 32-bit halves, to read and set a file's times.
 */
#include <windows.h>

#include "platform/FileTimes.h"
#include "platform/LongPathsWin32.h"

namespace platform {

namespace {

// FILETIME counts 100 ns steps from 1601-01-01 UTC.
constexpr int64_t kStepsFrom1601To1970 = 116'444'736'000'000'000;
constexpr int64_t kNanosecondsPerStep = 100;

int64_t Nanoseconds(const FILETIME& time) {
  const int64_t steps = static_cast<int64_t>((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
  return (steps - kStepsFrom1601To1970) * kNanosecondsPerStep;
}

FILETIME FileTime(int64_t nanoseconds) {
  int64_t steps = nanoseconds / kNanosecondsPerStep;
  // Rounds down where the division rounded toward zero: -50 ns divides to 0 steps and becomes step
  // -1, the one that contains it.
  if (nanoseconds % kNanosecondsPerStep < 0) --steps;
  const auto value = static_cast<uint64_t>(steps + kStepsFrom1601To1970);
  return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

}  // namespace

std::optional<FileTimes> ReadFileTimes(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(Win32Path(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return FileTimes{Nanoseconds(data.ftLastWriteTime), Nanoseconds(data.ftCreationTime)};
}

// FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder, so a folder's times can be
// set as well.
bool SetFileTimes(const std::wstring& path, const FileTimes& times) {
  // Shared with every other user of the file: only its attributes are written.
  HANDLE file = CreateFileW(Win32Path(path).c_str(), FILE_WRITE_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const FILETIME modified = FileTime(times.modified);
  // The 0 for a missing creation time is only a filler: SetFileTime then gets a null pointer in
  // that place and leaves the date alone.
  const FILETIME created = FileTime(times.created.value_or(0));
  const bool set = SetFileTime(file, times.created ? &created : nullptr, nullptr, &modified) != 0;
  CloseHandle(file);
  return set;
}

}  // namespace platform

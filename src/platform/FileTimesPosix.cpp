/*
 * Reads and sets modification times on POSIX, converting between the system's pair of seconds and
 * nanoseconds and one signed count of nanoseconds.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/FileTimes.h"
#include "platform/LongPathsPosix.h"
#include "platform/Strings.h"

namespace platform {

namespace {
constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
}  // namespace

std::optional<FileTimes> ReadFileTimes(const std::wstring& path) {
  const PathAt at(ToUtf8(path));
  struct stat info;
  if (!at.Reached() || fstatat(at.Folder(), at.Name(), &info, 0) != 0) return std::nullopt;
  FileTimes times;
  times.modified = int64_t{info.st_mtim.tv_sec} * kNanosecondsPerSecond + info.st_mtim.tv_nsec;
  return times;
}

bool SetFileTimes(const std::wstring& path, const FileTimes& times) {
  // Floor division, so that times before 1970 keep a nanosecond part in 0..999999999.
  int64_t seconds = times.modified / kNanosecondsPerSecond;
  int64_t nanoseconds = times.modified % kNanosecondsPerSecond;
  // Division rounds toward zero: -1 gives 0 seconds and -1 nanoseconds, which becomes second -1
  // and nanosecond 999999999. utimensat refuses a negative nanosecond part.
  if (nanoseconds < 0) {
    --seconds;
    nanoseconds += kNanosecondsPerSecond;
  }
  struct timespec newTimes[2];
  // The seconds are ignored when the nanoseconds hold UTIME_OMIT.
  newTimes[0].tv_sec = 0;
  newTimes[0].tv_nsec = UTIME_OMIT;  // access time
  newTimes[1].tv_sec = static_cast<time_t>(seconds);
  newTimes[1].tv_nsec = static_cast<long>(nanoseconds);
  const PathAt at(ToUtf8(path));
  return at.Reached() && utimensat(at.Folder(), at.Name(), newTimes, 0) == 0;
}

}  // namespace platform

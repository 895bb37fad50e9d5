#pragma once
// A file's dates, read from one file and given to another, so that a converted picture
// can keep the dates of its source.
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Times in nanoseconds since 1970-01-01 UTC. Windows keeps them in steps of 100 ns.
struct FileTimes {
  int64_t modified = 0;
  // When the file was made: kept by Windows only; elsewhere never read and never set.
  std::optional<int64_t> created;

  friend bool operator==(const FileTimes&, const FileTimes&) = default;
};

// The file's times; nothing when they cannot be read.
std::optional<FileTimes> ReadFileTimes(const std::wstring& path);

// Gives the file the modification time of `times` and, where the platform keeps one and
// `times` has it, the creation time. The access time stays. False on failure.
bool SetFileTimes(const std::wstring& path, const FileTimes& times);

}  // namespace platform

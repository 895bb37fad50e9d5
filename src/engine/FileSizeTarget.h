#pragma once
// Fitting a written file under a size limit: the highest quality (lossy formats) whose
// whole file fits, and when even the lowest quality is too large, or the format has no
// quality, the largest size of the picture that fits. Every trial encodes in memory; the
// search asks as few of them as it can, aiming for a file between nine tenths of the
// limit and the limit.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct SizeTrial {
  int32_t quality = 0;  // 0 for formats without one
  uint32_t width = 0;
  uint32_t height = 0;
};

// Encodes the prepared picture with `trial` (resampled to its size, when smaller than
// the picture); no value when it cannot.
using TrialEncoder = std::function<std::optional<std::vector<uint8_t>>(const SizeTrial& trial)>;

struct FileSizeLimits {
  uint64_t maxBytes = 0;
  // The qualities the search may choose from: the user's quality down to the lowest
  // allowed. Both 0 for formats without a quality.
  int32_t highestQuality = 0;
  int32_t lowestQuality = 0;
  // The picture as prepared; shrinking keeps its shape and stops at this many pixels on
  // the longer side.
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t smallestSide = 16;
};

struct FittedFile {
  bool fits = false;
  SizeTrial chosen;           // what the bytes were made with
  std::vector<uint8_t> bytes;  // the file, when it fits
  int encodes = 0;            // how many trials the search made
  bool shrunk = false;        // smaller than the prepared picture
  bool encoderFailed = false;  // a trial could not encode at all
};

// Searches as described above. `fits` is false when the file is larger than the limit
// even at the lowest quality and the smallest size, or when a trial fails.
FittedFile FitFileSize(const FileSizeLimits& limits, const TrialEncoder& encode);

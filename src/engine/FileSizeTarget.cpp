#include "engine/FileSizeTarget.h"

#include <algorithm>
#include <cmath>

namespace {

// A file within this share of the limit is close enough: the next quality step or a few
// pixels more would gain too little to pay for another encode.
constexpr double kCloseEnough = 0.9;
// Quality and scale searches end after this many trials each, keeping the best that fit.
constexpr int kMaxQualityTrials = 6;
constexpr int kMaxScaleTrials = 6;

class Search {
 public:
  Search(const FileSizeLimits& limits, const TrialEncoder& encode) : limits_(limits), encode_(encode) {}

  // The size of the file for `trial`, keeping the bytes when they fit and are the best
  // so far (a higher quality, or a larger picture); no value when the encoder failed.
  std::optional<uint64_t> Try(const SizeTrial& trial) {
    ++result_.encodes;
    std::optional<std::vector<uint8_t>> bytes = encode_(trial);
    if (!bytes) {
      result_.encoderFailed = true;
      return std::nullopt;
    }
    const uint64_t size = bytes->size();
    if (size <= limits_.maxBytes && Better(trial)) {
      result_.fits = true;
      result_.chosen = trial;
      result_.bytes = std::move(*bytes);
    }
    return size;
  }

  bool CloseEnough(uint64_t size) const { return size <= limits_.maxBytes && size >= kCloseEnough * limits_.maxBytes; }

  FittedFile& Result() { return result_; }

 private:
  bool Better(const SizeTrial& trial) const {
    if (!result_.fits) return true;
    const uint64_t pixels = uint64_t{trial.width} * trial.height;
    const uint64_t bestPixels = uint64_t{result_.chosen.width} * result_.chosen.height;
    return pixels > bestPixels || (pixels == bestPixels && trial.quality > result_.chosen.quality);
  }

  const FileSizeLimits& limits_;
  const TrialEncoder& encode_;
  FittedFile result_;
};

// Between a quality that fits (`low`, `lowSize`) and one that does not (`high`,
// `highSize`): file sizes grow about exponentially with the quality over most of its
// range, so the next trial is where the logarithm of the size, drawn straight between
// the two, meets the limit (kept strictly between them, so every trial narrows the gap).
int32_t NextQuality(int32_t low, uint64_t lowSize, int32_t high, uint64_t highSize, uint64_t limit) {
  const double a = std::log(static_cast<double>(std::max<uint64_t>(lowSize, 1)));
  const double b = std::log(static_cast<double>(highSize));
  const double goal = std::log(static_cast<double>(limit) * (1 + kCloseEnough) / 2);
  double position = b > a ? (goal - a) / (b - a) : 0.5;
  position = std::clamp(position, 0.0, 1.0);
  const auto quality = static_cast<int32_t>(std::lround(low + position * (high - low)));
  return std::clamp(quality, low + 1, high - 1);
}

// The side lengths at `scale` of the picture, the shape kept, the longer side at least
// the smallest allowed.
SizeTrial Scaled(const FileSizeLimits& limits, int32_t quality, double scale) {
  const uint32_t longer = std::max(limits.width, limits.height);
  const double smallest = static_cast<double>(std::min(limits.smallestSide, longer)) / longer;
  scale = std::clamp(scale, smallest, 1.0);
  const auto side = [scale](uint32_t length) {
    return std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(length * scale)));
  };
  return {quality, side(limits.width), side(limits.height)};
}

// Shrinks at `quality` until the file fits. File sizes follow the pixel count (the square
// of the scale) closely enough that each trial aims at the limit from the last one
// measured, kept strictly between the largest scale known to fit and the smallest known
// not to.
void Shrink(const FileSizeLimits& limits, int32_t quality, uint64_t fullSize, Search& search) {
  const uint32_t longer = std::max(limits.width, limits.height);
  const double step = 1.0 / longer;  // one pixel on the longer side
  const double goal = limits.maxBytes * (1 + kCloseEnough) / 2;
  double fitting = 0;
  double failing = 1;
  double lastScale = 1;
  uint64_t lastSize = fullSize;
  for (int trial = 0; trial < kMaxScaleTrials && failing - fitting > step; ++trial) {
    double scale = lastScale * std::sqrt(goal / static_cast<double>(std::max<uint64_t>(lastSize, 1)));
    if (scale <= fitting || scale >= failing) scale = (fitting + failing) / 2;
    const SizeTrial attempt = Scaled(limits, quality, scale);
    const std::optional<uint64_t> size = search.Try(attempt);
    if (!size) return;
    lastScale = static_cast<double>(std::max(attempt.width, attempt.height)) / longer;
    lastSize = *size;
    if (*size <= limits.maxBytes) {
      if (search.CloseEnough(*size)) return;
      fitting = lastScale;
    } else {
      // Not even the smallest size fits: nothing will.
      if (std::max(attempt.width, attempt.height) <= limits.smallestSide) return;
      failing = lastScale;
    }
  }
}

}  // namespace

FittedFile FitFileSize(const FileSizeLimits& limits, const TrialEncoder& encode) {
  Search search(limits, encode);
  const SizeTrial full{limits.highestQuality, limits.width, limits.height};
  const std::optional<uint64_t> fullSize = search.Try(full);
  if (!fullSize || *fullSize <= limits.maxBytes) return std::move(search.Result());

  int32_t failing = limits.highestQuality;
  uint64_t failingSize = *fullSize;
  uint64_t lowestSize = *fullSize;
  if (limits.lowestQuality < limits.highestQuality) {
    const std::optional<uint64_t> size = search.Try({limits.lowestQuality, limits.width, limits.height});
    if (!size) return std::move(search.Result());
    lowestSize = *size;
    if (lowestSize <= limits.maxBytes && !search.CloseEnough(lowestSize)) {
      int32_t fitting = limits.lowestQuality;
      uint64_t fittingSize = lowestSize;
      for (int trial = 0; trial < kMaxQualityTrials && failing - fitting > 1; ++trial) {
        const int32_t quality = NextQuality(fitting, fittingSize, failing, failingSize, limits.maxBytes);
        const std::optional<uint64_t> next = search.Try({quality, limits.width, limits.height});
        if (!next) return std::move(search.Result());
        if (*next > limits.maxBytes) {
          failing = quality;
          failingSize = *next;
        } else {
          if (search.CloseEnough(*next)) break;
          fitting = quality;
          fittingSize = *next;
        }
      }
    }
  }
  if (!search.Result().fits) Shrink(limits, limits.lowestQuality, lowestSize, search);
  FittedFile& result = search.Result();
  result.shrunk = result.fits && (result.chosen.width < limits.width || result.chosen.height < limits.height);
  return std::move(result);
}

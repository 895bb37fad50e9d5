// HistogramNormalize: stretches the brightness so that the darkest and the brightest
// hundredth of the pixels are cut, changing only Y of each colour's Y, U, V.
#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>
#include <utility>

#include "imaging/CxImage.h"
#include "imaging/PixelRows.h"

namespace {

using Histogram = std::array<uint64_t, 256>;
using LevelMap = std::array<uint8_t, 256>;

// The conversion constants are single-precision values; the arithmetic around them is
// double and truncates toward zero.
constexpr double kYGreen = 0.587f, kYRed = 0.299f, kYBlue = 0.114f;
constexpr double kUBlue = 0.565f, kVRed = 0.713f;
constexpr double kRedV = 1.403f, kGreenU = 0.344f, kGreenV = 0.714f, kBlueU = 1.770f;

int32_t ToByteRange(double value) { return std::clamp(static_cast<int32_t>(value), 0, 255); }

// The colour with its Y replaced through `map`; alpha (reserved) is left alone.
void RemapBrightness(uint8_t& red, uint8_t& green, uint8_t& blue, const LevelMap& map) {
  const int32_t y = ToByteRange(kYGreen * green + kYRed * red + kYBlue * blue);
  const int32_t u = ToByteRange((blue - y) * kUBlue + 128) - 128;
  const int32_t v = ToByteRange((red - y) * kVRed + 128) - 128;
  const int32_t newY = map[y];
  red = static_cast<uint8_t>(ToByteRange(newY + kRedV * v));
  green = static_cast<uint8_t>(ToByteRange(newY - kGreenU * u - kGreenV * v));
  blue = static_cast<uint8_t>(ToByteRange(newY + kBlueU * u));
}

Histogram GreyHistogram(const CxImage& image) {
  Histogram histogram{};
  const uint16_t bpp = image.GetBpp();
  std::array<uint8_t, 256> paletteLevels{};
  for (uint32_t i = 0; i < image.GetNumColors(); ++i) {
    const RgbQuad& entry = image.GetPalette()[i];
    paletteLevels[i] = imaging::GreyLevel(entry.red, entry.green, entry.blue);
  }
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    const uint8_t* row = image.GetBits(y);
    for (uint32_t x = 0; x < image.GetWidth(); ++x) {
      const uint8_t level = bpp == 24 ? imaging::GreyLevel(row[3 * x + 2], row[3 * x + 1], row[3 * x])
                                      : paletteLevels[imaging::ReadIndex(row, x, bpp)];
      ++histogram[level];
    }
  }
  return histogram;
}

// The first level from the bottom (0 to 254, else 255) and from the top (255 to 1,
// else 0) at which the running count exceeds `threshold`.
std::pair<uint32_t, uint32_t> StretchRange(const Histogram& histogram, uint64_t threshold) {
  uint32_t low = 255;
  uint64_t sum = 0;
  for (uint32_t level = 0; level < 255; ++level) {
    sum += histogram[level];
    if (sum > threshold) {
      low = level;
      break;
    }
  }
  uint32_t high = 0;
  sum = 0;
  for (uint32_t level = 255; level > 0; --level) {
    sum += histogram[level];
    if (sum > threshold) {
      high = level;
      break;
    }
  }
  return {low, high};
}

}  // namespace

bool CxImage::HistogramNormalize() {
  if (!IsValid()) return false;
  const Histogram histogram = GreyHistogram(*this);
  auto [low, high] = StretchRange(histogram, static_cast<uint64_t>(width_) * height_ / 100);
  if (low == high) {
    std::tie(low, high) = StretchRange(histogram, 0);
    if (low == high) return false;
  }
  // The stretched range tops out at 254; only levels above `high` reach 255.
  LevelMap map{};
  for (uint32_t level = 0; level < 256; ++level) {
    if (level < low) {
      map[level] = 0;
    } else if (level > high) {
      map[level] = 255;
    } else {
      map[level] = static_cast<uint8_t>(254 * (level - low) / (high - low));
    }
  }

  if (bpp_ == 24) {
    for (uint32_t y = 0; y < height_; ++y) {
      uint8_t* pixel = GetBits(y);
      for (uint32_t x = 0; x < width_; ++x, pixel += 3) RemapBrightness(pixel[2], pixel[1], pixel[0], map);
    }
  } else {
    RgbQuad* palette = GetPalette();
    for (uint32_t i = 0; i < numColors_; ++i) RemapBrightness(palette[i].red, palette[i].green, palette[i].blue, map);
  }
  return true;
}

// HistogramNormalize: stretches the brightness so that the darkest and the brightest
// hundredth of the pixels are cut, changing only Y of each colour's Y, U, V.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>

#include "imaging/picture/CxImage.h"
#include "imaging/picture/PixelRows.h"

namespace {

using Histogram = std::array<uint64_t, 256>;
using LevelMap = std::array<uint8_t, 256>;

// The conversion constants are single-precision values; the arithmetic around them is
// double and truncates toward zero.
constexpr double kYGreen = 0.587f, kYRed = 0.299f, kYBlue = 0.114f;
constexpr double kUBlue = 0.565f, kVRed = 0.713f;
constexpr double kRedV = 1.403f, kGreenU = 0.344f, kGreenV = 0.714f, kBlueU = 1.770f;

int32_t ToByteRange(double value) { return std::clamp(static_cast<int32_t>(value), 0, 255); }

// Replaces Y of a colour's Y, U, V through a level map and converts back. Every product
// of a constant and a channel value is looked up instead of recomputed, which gives the
// same doubles, and so the same bytes, at a fraction of the cost per pixel.
class BrightnessRemap {
 public:
  explicit BrightnessRemap(const LevelMap& map) {
    for (int32_t i = 0; i < 256; ++i) {
      yGreen_[i] = kYGreen * i;
      yRed_[i] = kYRed * i;
      yBlue_[i] = kYBlue * i;
    }
    for (int32_t difference = -255; difference <= 255; ++difference) {
      uFromBlue_[difference + 255] = static_cast<int16_t>(ToByteRange(difference * kUBlue + 128) - 128);
      vFromRed_[difference + 255] = static_cast<int16_t>(ToByteRange(difference * kVRed + 128) - 128);
    }
    for (int32_t c = -128; c < 128; ++c) {
      greenU_[c + 128] = kGreenU * c;
      greenV_[c + 128] = kGreenV * c;
    }
    for (int32_t y = 0; y < 256; ++y) {
      newY_[y] = map[y];
      for (int32_t c = -128; c < 128; ++c) {
        redFromV_[y][c + 128] = static_cast<uint8_t>(ToByteRange(map[y] + kRedV * c));
        blueFromU_[y][c + 128] = static_cast<uint8_t>(ToByteRange(map[y] + kBlueU * c));
      }
    }
  }

  // The colour with its Y replaced; alpha (reserved) is left alone.
  void Apply(uint8_t& red, uint8_t& green, uint8_t& blue) const {
    const int32_t y = ToByteRange(yGreen_[green] + yRed_[red] + yBlue_[blue]);
    const int32_t u = uFromBlue_[blue - y + 255] + 128;
    const int32_t v = vFromRed_[red - y + 255] + 128;
    red = redFromV_[y][v];
    green = static_cast<uint8_t>(ToByteRange(newY_[y] - greenU_[u] - greenV_[v]));
    blue = blueFromU_[y][u];
  }

 private:
  std::array<double, 256> yGreen_, yRed_, yBlue_;
  std::array<int16_t, 511> uFromBlue_, vFromRed_;
  std::array<double, 256> greenU_, greenV_;
  std::array<int32_t, 256> newY_;
  uint8_t redFromV_[256][256];
  uint8_t blueFromU_[256][256];
};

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

  const auto remap = std::make_unique<BrightnessRemap>(map);
  if (bpp_ == 24) {
    for (uint32_t y = 0; y < height_; ++y) {
      uint8_t* pixel = GetBits(y);
      for (uint32_t x = 0; x < width_; ++x, pixel += 3) remap->Apply(pixel[2], pixel[1], pixel[0]);
    }
  } else {
    RgbQuad* palette = GetPalette();
    for (uint32_t i = 0; i < numColors_; ++i) remap->Apply(palette[i].red, palette[i].green, palette[i].blue);
  }
  return true;
}

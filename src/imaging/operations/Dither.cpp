// Dither: black and white by Burkes error diffusion over the grey levels.
#include <algorithm>

#include "imaging/picture/CxImage.h"

namespace {

constexpr int kBurkesMethod = 2;

// Adds an error share to the grey level at x of `row`, if x is inside the row.
void Spread(uint8_t* row, int64_t x, uint32_t width, int32_t share) {
  if (x < 0 || x >= width) return;
  row[x] = static_cast<uint8_t>(std::clamp(row[x] + share, 0, 255));
}

// Walks the grey rows bottom up, each left to right, and sets a bit for each light pixel;
// the rounding error of every pixel goes to its right and upper neighbours.
void DiffuseBurkes(CxImage& grey, CxImage& result) {
  const uint32_t width = grey.GetWidth();
  const uint32_t height = grey.GetHeight();
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = grey.GetBits(y);
    uint8_t* above = y + 1 < height ? grey.GetBits(y + 1) : nullptr;
    uint8_t* out = result.GetBits(y);
    for (uint32_t x = 0; x < width; ++x) {
      const int32_t level = row[x];
      int32_t error = level;
      if (level > 128) {
        out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        error = level - 255;
      }
      Spread(row, x + 1, width, error * 8 / 32);
      Spread(row, x + 2, width, error * 4 / 32);
      if (above != nullptr) {
        Spread(above, int64_t{x} - 2, width, error * 2 / 32);
        Spread(above, int64_t{x} - 1, width, error * 4 / 32);
        Spread(above, x, width, error * 8 / 32);
        Spread(above, x + 1, width, error * 4 / 32);
        Spread(above, x + 2, width, error * 2 / 32);
      }
    }
  }
}

}  // namespace

bool CxImage::Dither(int method) {
  if (method != kBurkesMethod || !IsValid()) return false;
  if (bpp_ == 1) return true;
  // The 1-bit picture is made first, so that nothing has changed if it cannot be.
  CxImage result;
  if (!result.Create(width_, height_, 1, type_)) {
    SetLastError(result.GetLastErrorCode(), result.GetLastError());
    return false;
  }
  result.SetPaletteColor(0, RgbQuad{0, 0, 0, 0});
  result.SetPaletteColor(1, RgbQuad{255, 255, 255, 0});
  // Grey first: afterwards every index is its grey level, and the diffusion works on them.
  if (!GrayScale()) return false;
  DiffuseBurkes(*this, result);
  ReplaceKeepingAlpha(result);
  return true;
}

#pragma once
// Rows of 1-bit pictures for formats whose bits mean black and white (PCX with its
// black-and-white header palette, WBMP): a bit is 1 where the pixel's palette entry
// is the lighter of the two, whatever order the palette has.
#include <cstdint>
#include <span>

#include "imaging/picture/CxImage.h"

namespace codecs {

// True when entry 0 is lighter than entry 1, so indices must be inverted to mean white.
inline bool WhiteIsIndexZero(const CxImage& image) {
  auto lightness = [&](uint8_t index) {
    const RgbQuad colour = image.GetPaletteColor(index);
    return colour.red * 299 + colour.green * 587 + colour.blue * 114;
  };
  return lightness(0) > lightness(1);
}

// Fills `bits` ((width + 7) / 8 bytes or more) with row `y`, 1 for white, unused bits 0.
inline void MonochromeRow(const CxImage& image, uint32_t y, bool invert, std::span<uint8_t> bits) {
  const uint32_t width = image.GetWidth();
  const uint32_t used = (width + 7) / 8;
  const uint8_t* row = image.GetBits(y);
  for (uint32_t i = 0; i < bits.size(); ++i) bits[i] = i < used ? static_cast<uint8_t>(invert ? ~row[i] : row[i]) : uint8_t{0};
  if (width % 8 != 0) bits[used - 1] &= static_cast<uint8_t>(0xFF00 >> (width % 8));
}

}  // namespace codecs

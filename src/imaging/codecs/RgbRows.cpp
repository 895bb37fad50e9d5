/*
 * Copies top-down RGB or RGBA rows into a bottom-up picture stored as blue, green, red, with alpha
 * going to a plane of its own.
 */
#include "imaging/codecs/RgbRows.h"

#include <string>

#include "imaging/codecs/DecodeLimits.h"

namespace codecs {

bool PictureFromRgbRows(CxImage& image, const char* format, uint32_t type, const uint8_t* pixels, size_t stride,
                        uint32_t width, uint32_t height, uint32_t channels, bool keepAlpha) {
  if (!CreateDecodedPicture(image, format, width, height, 24, type, CxImage::Rows::kFilledByCaller)) return false;
  // With 3 channels, source[3] would be the next pixel's first sample.
  keepAlpha = keepAlpha && channels == 4;
  if (keepAlpha && !image.AlphaCreate()) return DecodeFailure(image, std::string(format) + ": out of memory");
  for (uint32_t y = 0; y < height; ++y) {
    // The first source row lands in the highest row: with height 4, y 0 goes to row 3.
    const uint32_t row = height - 1 - y;
    const uint8_t* source = pixels + y * stride;
    uint8_t* target = image.GetBits(row);
    uint8_t* alpha = keepAlpha ? image.AlphaGetPointer(0, row) : nullptr;
    for (uint32_t x = 0; x < width; ++x, source += channels, target += 3) {
      target[0] = source[2];
      target[1] = source[1];
      target[2] = source[0];
      if (alpha != nullptr) alpha[x] = source[3];
    }
  }
  return true;
}

}  // namespace codecs

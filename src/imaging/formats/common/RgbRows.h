#pragma once
// Pictures to and from the interleaved red, green, blue (and alpha) rows from the top that
// libwebp, libheif and libjxl hand out and take.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/picture/CxImage.h"

namespace codecs {

// Creates the 24-bit decoded picture (CreateDecodedPicture) and fills it from `pixels`:
// `height` rows `stride` bytes apart, each of `width` pixels of `channels` (3 or 4)
// samples. With `keepAlpha` the fourth sample becomes the alpha plane. False with a
// reason naming `format` when the picture cannot be made.
bool PictureFromRgbRows(CxImage& image, const char* format, uint32_t type, const uint8_t* pixels, size_t stride,
                        uint32_t width, uint32_t height, uint32_t channels, bool keepAlpha);

// How a written pixel lays out its samples.
enum class PixelLayout : uint8_t {
  kRgb,   // red, green, blue
  kRgba,  // red, green, blue, alpha
  kBgra,  // blue, green, red, alpha
  kGrey,  // one grey sample (the red of the pixel's colour: for grey pictures)
  kGreyAlpha
};

// True when some pixel is less than opaque: from the alpha plane, the palette's alpha
// when it is in use, or the transparent index or colour (alpha 0).
bool HasTransparency(const CxImage& image);

// The picture's pixels as rows from the top in `layout`, without padding. Alpha is read
// as HasTransparency reads it; palette pictures give the colours of their entries.
std::vector<uint8_t> RowsFromTop(const CxImage& image, PixelLayout layout);

}  // namespace codecs

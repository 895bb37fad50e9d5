#pragma once
// Pictures from libraries that hand out interleaved red, green, blue (and alpha) rows
// from the top, as libwebp and libheif do.
#include <cstddef>
#include <cstdint>

#include "imaging/CxImage.h"

namespace codecs {

// Creates the 24-bit decoded picture (CreateDecodedPicture) and fills it from `pixels`:
// `height` rows `stride` bytes apart, each of `width` pixels of `channels` (3 or 4)
// samples. With `keepAlpha` the fourth sample becomes the alpha plane. False with a
// reason naming `format` when the picture cannot be made.
bool PictureFromRgbRows(CxImage& image, const char* format, uint32_t type, const uint8_t* pixels, size_t stride,
                        uint32_t width, uint32_t height, uint32_t channels, bool keepAlpha);

}  // namespace codecs

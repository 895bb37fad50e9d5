#pragma once
// A width and height in pixels that a file's structures state, before anything is decoded.
#include <cstdint>

namespace codecs {

struct PixelSize {
  uint32_t width = 0;
  uint32_t height = 0;

  uint64_t Pixels() const { return uint64_t{width} * height; }
};

}  // namespace codecs

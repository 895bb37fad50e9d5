#pragma once
// The samples of a TIFF page read through libtiff's strip and tile API, for the layouts
// its RGBA reader does not take: integer samples of any depth from 1 to 16 bits and
// 32-bit floating point, in contiguous or separate planes, in strips or tiles. Every
// sample comes out scaled to 8 bits.
#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace codecs {

struct TiffSamples {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t channels = 0;        // samples per pixel
  std::vector<uint8_t> values;  // rows from the top, channels of a pixel side by side
  const uint8_t* Pixel(uint32_t x, uint32_t y) const { return values.data() + (size_t{y} * width + x) * channels; }
};

// Reads the current page of `tiff`; false with a reason when its sample format, depth or
// data cannot be read. The caller has checked the page's size against its data.
bool ReadTiffSamples(TIFF* tiff, TiffSamples& samples, std::string& reason);

// A sample of 0..maximum as 8 bits, rounded.
inline uint8_t ScaleSampleTo8Bits(uint32_t value, uint32_t maximum) {
  return static_cast<uint8_t>((uint64_t{value} * 255 + maximum / 2) / maximum);
}

}  // namespace codecs

#pragma once
// How samples of 0..maxValue (PGX, PNM, Sun raster) become picture values: grey samples
// of 1, 4 or 8 bits stay indices into a grey ramp of that depth; everything else is
// scaled to 8 bits.
#include <algorithm>
#include <cstdint>

namespace codecs {

inline bool IsPictureDepth(uint32_t maxValue) { return maxValue == 1 || maxValue == 15 || maxValue == 255; }

// The depth of the grey picture for samples up to maxValue.
inline uint32_t GreyPictureBits(uint32_t maxValue) { return maxValue == 1 ? 1 : maxValue == 15 ? 4 : 8; }

inline uint8_t ScaleTo8Bits(uint32_t value, uint32_t maxValue) {
  value = std::min(value, maxValue);
  if (maxValue == 255) return static_cast<uint8_t>(value);
  return static_cast<uint8_t>((value * 255 + maxValue / 2) / maxValue);
}

// The palette index of a grey sample in a picture of GreyPictureBits(maxValue).
inline uint8_t GreyIndex(uint32_t value, uint32_t maxValue) {
  return IsPictureDepth(maxValue) ? static_cast<uint8_t>(std::min(value, maxValue)) : ScaleTo8Bits(value, maxValue);
}

}  // namespace codecs

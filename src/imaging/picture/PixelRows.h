#pragma once
// Packed palette indices inside one pixel row: 8 bits one byte each, 4 bits the left
// pixel in the high nibble, 1 bit from the most significant bit. Used by the picture's
// own accessors and by the operations' row loops.
#include <cstdint>

namespace imaging {

// The bit count a picture is made with: 1, 4, 8, or 24 for anything above 8.
inline uint16_t RoundBitCount(uint32_t bpp) {
  if (bpp <= 1) return 1;
  if (bpp <= 4) return 4;
  if (bpp <= 8) return 8;
  return 24;
}

inline uint8_t ReadIndex(const uint8_t* row, uint32_t x, uint16_t bpp) {
  switch (bpp) {
    case 8:
      return row[x];
    case 4:
      return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
    default:
      return (row[x >> 3] >> (7 - (x & 7))) & 0x01;
  }
}

inline void WriteIndex(uint8_t* row, uint32_t x, uint16_t bpp, uint8_t index) {
  switch (bpp) {
    case 8:
      row[x] = index;
      break;
    case 4: {
      const int shift = (x & 1) ? 0 : 4;
      uint8_t& byte = row[x >> 1];
      byte = static_cast<uint8_t>((byte & ~(0x0F << shift)) | ((index & 0x0F) << shift));
      break;
    }
    default: {
      const int shift = 7 - static_cast<int>(x & 7);
      uint8_t& byte = row[x >> 3];
      byte = static_cast<uint8_t>((byte & ~(1 << shift)) | ((index & 1) << shift));
      break;
    }
  }
}

// Grey level of a colour, as every grey operation computes it.
inline uint8_t GreyLevel(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<uint8_t>((306 * red + 601 * green + 117 * blue) >> 10);
}

}  // namespace imaging

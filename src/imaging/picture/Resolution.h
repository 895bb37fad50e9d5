#pragma once
// Resolution in dots per inch and in pixels per metre (BMP headers, PNG's pHYs chunk),
// each rounded to the nearest whole number.
#include <cstdint>

namespace imaging {

// Halves round away from zero.
inline int64_t PixelsPerMetre(int64_t dotsPerInch) {
  const int64_t scaled = dotsPerInch * 10000;
  return scaled >= 0 ? (scaled + 127) / 254 : (scaled - 127) / 254;
}

// For a positive number of pixels per metre; halves round up.
inline int64_t DotsPerInch(int64_t pixelsPerMetre) { return (pixelsPerMetre * 254 + 5000) / 10000; }

}  // namespace imaging

#pragma once
// Resolution in dots per inch, in dots per centimetre (JPEG's JFIF header, EXIF) and in
// pixels per metre (BMP headers, PNG's pHYs chunk), each rounded to the nearest whole
// number.
#include <cmath>
#include <cstdint>
#include <limits>

namespace imaging {

// Halves round away from zero.
inline int64_t PixelsPerMetre(int64_t dotsPerInch) {
  const int64_t scaled = dotsPerInch * 10000;
  return scaled >= 0 ? (scaled + 127) / 254 : (scaled - 127) / 254;
}

// For a positive number of pixels per metre; halves round up.
inline int64_t DotsPerInch(int64_t pixelsPerMetre) { return (pixelsPerMetre * 254 + 5000) / 10000; }

// Halves round up; 0 for less than one half a dot per inch and for more than the
// picture's resolution fields hold.
inline int32_t WholeDotsPerInch(double dotsPerInch) {
  const double rounded = std::floor(dotsPerInch + 0.5);
  if (!(rounded >= 1.0) || rounded > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(rounded);
}

inline int32_t DotsPerCentimetreToInch(double dotsPerCentimetre) { return WholeDotsPerInch(dotsPerCentimetre * 2.54); }

}  // namespace imaging

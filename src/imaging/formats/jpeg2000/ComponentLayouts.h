#pragma once
// The pictures the JPEG 2000 family of writers (PGX, PNM, Sun raster) can take: 24 bits
// as three components, or a palette picture whose palette is the identity grey ramp as
// one grey component.
#include <string>

#include "imaging/picture/CxImage.h"

namespace codecs {

inline bool CheckRgbOrGrey(const CxImage& image, std::string& error) {
  if (image.GetBpp() == 24 || image.IsGrayScale()) return true;
  error = "JasPer can save only RGB or GrayScale images";
  return false;
}

}  // namespace codecs

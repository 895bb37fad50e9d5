#pragma once
// The grey version of a picture, shared by GrayScale and Dither.
#include "imaging/picture/CxImage.h"

namespace imaging {

// Makes `grey` an 8-bit picture of `source`'s size and type with the grey ramp palette,
// each pixel the grey level of the source pixel's colour. False when it cannot be created.
bool MakeGreyPicture(const CxImage& source, CxImage& grey);

}  // namespace imaging

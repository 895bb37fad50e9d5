#pragma once
// Reads a device-independent bitmap (info header, masks, palette, pixel rows) as it is
// stored in BMP files and inside icon and cursor files.
#include <cstddef>
#include <cstdint>

#include "imaging/formats/Codecs.h"

namespace codecs {

struct DibSource {
  FileBytes file;          // the whole file
  size_t headerOffset = 0;  // where the info header starts
  size_t pixelOffset = 0;   // where the pixel rows start; 0 = right after the palette
  bool iconImage = false;   // height counts the colour rows and the AND mask rows
  uint32_t type = kImageBmp;
  const char* format = "BMP";
};

// Fills `image` with the bitmap's picture: 1, 4, 8 bits with their palette, 16, 24 and
// 32 bits as 24 bits (32-bit icons and bitmaps with an alpha mask give an alpha plane).
// An icon's AND mask becomes an alpha plane when any of its bits is set.
bool DecodeDib(const DibSource& source, CxImage& image);

}  // namespace codecs

#pragma once
// A source file as its conversion loaded it: decoded into a picture or, for a JPEG that
// goes into JPEG XL as its DCT data, that JPEG XL file, made without decoding a pixel.
#include <cstdint>
#include <vector>

#include "imaging/picture/CxImage.h"

struct LoadedSource {
  CxImage picture;             // the decoded picture; empty when `jpegXl` holds the output
  std::vector<uint8_t> jpegXl;  // the JPEG XL file made from the JPEG's data, or empty
  uint16_t jpegBpp = 0;         // with `jpegXl`: the bits per pixel the JPEG decodes to

  bool Recompressed() const { return !jpegXl.empty(); }
  // The bits per pixel of the picture as loaded, as names show them.
  uint16_t Bpp() const { return Recompressed() ? jpegBpp : picture.GetBpp(); }
};

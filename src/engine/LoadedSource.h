#pragma once
// A source file as its conversion loaded it: decoded into a picture or, for a JPEG that
// goes into JPEG XL as its DCT data, the file as read with what its header says, no pixel
// of it decoded.
#include <cstdint>
#include <span>
#include <string>

#include "imaging/formats/jpeg/JpegHeader.h"
#include "imaging/picture/CxImage.h"

struct LoadedSource {
  CxImage picture;        // the decoded picture; empty while `jpegFile` waits
  std::string jpegFile;   // the JPEG that goes as its DCT data, as read; or empty
  codecs::JpegHeader jpegHeader;  // with `jpegFile`

  bool HoldsJpegData() const { return !jpegFile.empty(); }
  std::span<const uint8_t> JpegBytes() const {
    return {reinterpret_cast<const uint8_t*>(jpegFile.data()), jpegFile.size()};
  }
  // The bits per pixel of the picture as loaded, as names show them.
  uint16_t Bpp() const { return HoldsJpegData() ? jpegHeader.bpp : picture.GetBpp(); }
};

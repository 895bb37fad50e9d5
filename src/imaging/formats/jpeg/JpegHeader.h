#pragma once
// What a JPEG file's header says, read without decoding a pixel: enough to tell whether
// its DCT data can go into a JPEG XL file as it stands, and to size and name the result
// as the decoded picture would be.
#include <cstdint>
#include <optional>
#include <span>

#include "imaging/metadata/PictureMetadata.h"

namespace codecs {

struct JpegHeader {
  uint32_t width = 0;  // as stored, before the orientation turns it
  uint32_t height = 0;
  uint16_t bpp = 24;         // as DecodeJpeg gives it: 8 for grey files, 24 for the rest
  // How the stored rows lie, which Load reads from the EXIF block (LoadJpegHeader).
  uint8_t orientation = 1;
  int32_t xDpi = 96;  // JFIF's density; LoadJpegHeader puts the EXIF block's over it
  int32_t yDpi = 96;
  // Huffman-coded 8-bit samples of one grey or three colour components, sequential or
  // progressive: what libjxl recompresses (it takes no arithmetic coding and no CMYK).
  bool recompressible = false;
  // The blocks as DecodeJpeg hands them to Load; LoadJpegHeader keeps those Load keeps.
  PictureMetadata metadata;
};

// Nothing when the header cannot be read, or its picture fails DecodeJpeg's checks (a
// size the file cannot hold).
std::optional<JpegHeader> ReadJpegHeader(std::span<const uint8_t> file);

// How many JPEG files DecodeJpeg and DecodeJpegScaled have decoded into pixels in this
// process, counted when the decoding of the pixels begins: tests read it to tell a
// conversion that decoded its source from one that did not.
uint64_t JpegPixelDecodes();

}  // namespace codecs

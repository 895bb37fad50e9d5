#pragma once
#include <cstdint>

// Image type codes: the file format a picture came from or is written as. The numbers
// are stored in settings and used across the engine, so they never change.
enum ImageType : uint32_t {
  kImageNone = 0,  // for Load: find the format from the content; for Save: refused
  kImageBmp = 1,
  kImageGif = 2,
  kImageJpg = 3,
  kImagePng = 4,
  kImageIco = 5,
  kImageTif = 6,
  kImageTga = 7,
  kImagePcx = 8,
  kImageWbmp = 9,
  kImageWmf = 10,
  kImageJp2 = 11,
  kImageJpc = 12,
  kImagePgx = 13,
  kImagePnm = 14,
  kImageRas = 15,
  kImageWebp = 16,
  kImageHeif = 17,  // HEIF/HEIC
  kImageAvif = 18,
  kImageJxl = 19,  // JPEG XL
  kImageRaw = 20,  // camera raws (DNG, CR2, CR3, NEF, ARW, RAF, ORF, RW2, PEF...)
};

// One palette entry or colour, in the byte order of a Windows DIB palette.
struct RgbQuad {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
  uint8_t reserved = 0;  // alpha where the source carried palette transparency, else 0

  friend bool operator==(const RgbQuad&, const RgbQuad&) = default;
};

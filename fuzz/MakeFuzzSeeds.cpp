// Writes the fuzzers' starting corpus: small pictures of every depth (1, 4, 8 bits with a
// palette, grey, 24 bits with and without alpha) through every writer, as
// <folder>/<format>/<picture>. Pictures a writer refuses are left out.
#include <cstdio>
#include <string>

#include "imaging/picture/CxImage.h"
#include "imaging/formats/Codecs.h"
#include "platform/Files.h"
#include "platform/Strings.h"

namespace {

using Encoder = bool (*)(const CxImage&, const EncodeExtras&, codecs::OutputBytes&, std::string&);

// Builds one sample in a fixed order: create the pixels, set the palette, fill the pixels, then
// add alpha. A grey picture takes its palette from SetGrayPalette, so the colour loop skips it.
CxImage Picture(uint32_t width, uint32_t height, uint32_t bpp, bool alpha, bool grey) {
  CxImage picture;
  picture.Create(width, height, bpp);
  if (grey) picture.SetGrayPalette();
  if (bpp < 24 && !grey) {
    // One entry for each index the depth can hold: 2, 16 or 256. The casts keep the low eight
    // bits, so the products wrap: entry 7 gets 259 - 256 = 3, then 255 - 77 = 178, then 35.
    for (uint32_t i = 0; i < (1u << bpp); ++i) {
      picture.SetPaletteColor(static_cast<uint8_t>(i), RgbQuad{static_cast<uint8_t>(i * 37),
                                                               static_cast<uint8_t>(255 - i * 11),
                                                               static_cast<uint8_t>(i * 5), 0});
    }
  }
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      if (bpp == 24) {
        // In the 24 by 16 sample the first two values peak at 207 and 195. Only the product can
        // pass 255: 23 * 15 = 345 is masked to 89.
        picture.SetPixelColor(x, y, RgbQuad{static_cast<uint8_t>(x * 9), static_cast<uint8_t>(y * 13),
                                            static_cast<uint8_t>((x * y) & 0xFF), 0});
      } else {
        // The remainder keeps each index inside the palette. With 1 bit, x + 3y alternates between
        // 0 and 1 along both axes, which gives a checkerboard.
        picture.SetPixelIndex(x, y, static_cast<uint8_t>((x + 3 * y) % (1u << bpp)));
      }
    }
  }
  if (alpha) {
    picture.AlphaCreate();
    // Only row 0 gets the ramp. At width 16 it runs from 0 to 240; a wider picture would wrap back
    // to 0 at x = 16.
    uint8_t* clearRow = picture.AlphaGetPointer(0, 0);
    for (uint32_t x = 0; x < width; ++x) clearRow[x] = static_cast<uint8_t>(x * 16);
  }
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
    return 2;
  }
  struct Sample {
    const char* name;
    CxImage picture;
  };
  // The odd widths make rows end inside a byte: 13 pixels of 4 bits fill six and a half bytes, 17
  // pixels of 1 bit fill two bytes and one bit.
  const Sample samples[] = {
      {"colour", Picture(24, 16, 24, false, false)}, {"alpha", Picture(16, 16, 24, true, false)},
      {"grey", Picture(16, 16, 8, false, true)},     {"palette8", Picture(16, 12, 8, false, false)},
      {"palette4", Picture(13, 7, 4, false, false)}, {"bilevel", Picture(17, 9, 1, false, false)},
  };
  struct Format {
    const char* folder;
    Encoder encode;
  };
  const Format formats[] = {
      {"bmp", codecs::EncodeBmp}, {"gif", codecs::EncodeGif},   {"ico", codecs::EncodeIco},
      {"tga", codecs::EncodeTga}, {"pcx", codecs::EncodePcx},   {"wbmp", codecs::EncodeWbmp},
      {"pgx", codecs::EncodePgx}, {"pnm", codecs::EncodePnm},   {"ras", codecs::EncodeRas},
      {"jpeg", codecs::EncodeJpeg}, {"png", codecs::EncodePng}, {"tiff", codecs::EncodeTiff},
      {"jp2", codecs::EncodeJp2}, {"jpc", codecs::EncodeJpc}, {"webp", codecs::EncodeWebp},
      {"jxl", codecs::EncodeJxl},
  };
  for (const Format& format : formats) {
    const std::string folder = std::string(argv[1]) + "/" + format.folder;
    platform::CreateFolderWithParents(platform::FromUtf8(folder));
    for (const Sample& sample : samples) {
      codecs::OutputBytes bytes;
      std::string error;
      if (!format.encode(sample.picture, {}, bytes, error)) continue;
      const std::string contents(bytes.begin(), bytes.end());
      // A failed write ends the run with 1; seeds written before it stay on disk.
      if (!platform::WriteWholeFileAtomically(platform::FromUtf8(folder + "/" + sample.name), contents)) return 1;
    }
  }
  return 0;
}

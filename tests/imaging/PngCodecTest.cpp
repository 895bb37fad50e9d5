// PNG through libpng: colour types written, the lossless palette reduction,
// transparency, resolution, the reference suite and damaged files.
#include <gtest/gtest.h>

#include <zlib.h>

#include <optional>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "imaging/formats/Codecs.h"

namespace {

using codecs::OutputBytes;
using codectest::ColourfulPalette;
using codectest::Decode;
using codectest::Encode;

// Widens the bytes before shifting, since a byte of 128 or more shifted by 24 would not fit a
// signed int. The bytes 0, 0, 46, 35 give 46 * 256 + 35 = 11811.
uint32_t Big32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// Offset of the data of the first chunk named `type`.
std::optional<size_t> ChunkData(const OutputBytes& bytes, const char* type) {
  // Starts after the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data and a
  // 4-byte CRC, so the condition makes sure length and type can be read.
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const uint32_t length = Big32(&bytes[at]);
    if (std::equal(type, type + 4, bytes.begin() + at + 4)) return at + 8;
    // Steps over the 12 bytes around the data as well: from the header chunk at 8, with 13 bytes
    // of data, to 33. The length is widened so that the sum is not cut to 32 bits.
    at += 12 + size_t{length};
  }
  return std::nullopt;
}

// Returns the chunk's data, reading its length from the 8 bytes before it. A missing chunk and one
// without data both give an empty result; use ChunkData to tell them apart.
OutputBytes ChunkBytes(const OutputBytes& bytes, const char* type) {
  const auto data = ChunkData(bytes, type);
  if (!data) return {};
  return OutputBytes(bytes.begin() + *data, bytes.begin() + *data + Big32(&bytes[*data - 8]));
}

struct Header {
  int bitDepth;
  int colourType;
};

// Works without a search because IHDR comes first: 8 bytes of signature, 8 of length and type,
// then 4 each for width and height put the depth at 24 and the colour type at 25. A shorter file
// throws from at().
Header HeaderOf(const OutputBytes& bytes) { return {bytes.at(24), bytes.at(25)}; }

TEST(PngCodec, TrueColourComesBackExactlyWithAlphaAndResolution) {
  CxImage picture = codectest::Noise24(37, 21);
  picture.SetXDPI(300);
  picture.SetYDPI(72);
  OutputBytes bytes = Encode(codecs::EncodePng, picture);
  EXPECT_EQ(HeaderOf(bytes).colourType, 2);
  EXPECT_EQ(Big32(&ChunkBytes(bytes, "pHYs")[0]), 11811u);  // 300 dpi in pixels per metre
  // For RGB files the background is three 16-bit samples, so each 255 has a zero high byte. A
  // picture without a transparent colour gets white.
  EXPECT_EQ(ChunkBytes(bytes, "bKGD"), (OutputBytes{0, 255, 0, 255, 0, 255}));
  CxImage decoded = Decode(codecs::DecodePng, bytes);
  EXPECT_EQ(decoded.GetType(), kImagePng);
  EXPECT_EQ(codectest::MaxColourDifference(decoded, picture), 0);
  // 11811 pixels per metre is 299.9994 dpi, so the reader has to round; cutting off the fraction
  // would give 299.
  EXPECT_EQ(decoded.GetXDPI(), 300);
  EXPECT_EQ(decoded.GetYDPI(), 72);
  EXPECT_FALSE(decoded.AlphaIsValid());

  ASSERT_TRUE(picture.AlphaCreate());
  for (uint32_t y = 0; y < 21; ++y) {
    // Covers values from 0 up and wraps past 255 near the end: the last pixel has 36 * 7 + 20 =
    // 272, stored as 16.
    for (uint32_t x = 0; x < 37; ++x) *picture.AlphaGetPointer(x, y) = static_cast<uint8_t>(x * 7 + y);
  }
  bytes = Encode(codecs::EncodePng, picture);
  // Type 6 is RGB with an alpha channel; the same picture without its plane was written as type 2
  // above.
  EXPECT_EQ(HeaderOf(bytes).colourType, 6);
  decoded = Decode(codecs::DecodePng, bytes);
  ASSERT_TRUE(decoded.AlphaIsValid());
  EXPECT_EQ(codectest::MaxColourDifference(decoded, picture), 0);
  for (uint32_t y = 0; y < 21; ++y) {
    for (uint32_t x = 0; x < 37; ++x) ASSERT_EQ(*decoded.AlphaGetPointer(x, y), *picture.AlphaGetPointer(x, y));
  }
}

TEST(PngCodec, TransparentColourOfATrueColourPictureBecomesAlpha) {
  CxImage picture = codectest::Gradient24(16, 16);
  const RgbQuad transparent = picture.GetPixelColor(3, 4);
  picture.SetTransIndex(0);
  picture.SetTransColor(transparent);
  const OutputBytes bytes = Encode(codecs::EncodePng, picture);
  EXPECT_FALSE(picture.AlphaIsValid());  // the writer's alpha plane was its own
  EXPECT_EQ(HeaderOf(bytes).colourType, 6);
  EXPECT_EQ(ChunkBytes(bytes, "bKGD"), (OutputBytes{0, transparent.red, 0, transparent.green, 0, transparent.blue}));
  const CxImage decoded = Decode(codecs::DecodePng, bytes);
  for (uint32_t y = 0; y < 16; ++y) {
    for (uint32_t x = 0; x < 16; ++x) {
      const RgbQuad colour = picture.GetPixelColor(x, y);
      // Compares only the three colour channels, leaving out the reserved byte. The rule goes by
      // colour, so any other pixel sharing the colour of (3, 4) must turn clear too.
      const bool matches = colour.blue == transparent.blue && colour.green == transparent.green &&
                           colour.red == transparent.red;
      ASSERT_EQ(*decoded.AlphaGetPointer(x, y), matches ? 0 : 255) << x << "," << y;
    }
  }
}

// Palette pictures are cut to the entries used and written at the lowest depth that holds
// them; 8-bit grey pictures become greyscale files. Every colour comes back.
TEST(PngCodec, PalettePicturesAreReducedWithoutLoss) {
  // The expected depth, colour type and palette size describe the file, decodedBpp the picture
  // read back. The two depths differ for 2-bit files, which are decoded to 4 bits per pixel.
  struct Case {
    CxImage picture;
    int bitDepth, colourType, paletteEntries;
    uint16_t decodedBpp;
  };
  // The last argument of PalettePicture is the number of entries in use, and it decides the depth:
  // 3 used out of 256 need 2 bits and leave a palette of 3, while 10 need 4 bits and 100 need 8.
  const Case cases[] = {
      {codectest::Grey8(40, 30), 8, 0, 0, 8},
      {codectest::PalettePicture(40, 30, 8, ColourfulPalette(256), 2), 1, 3, 2, 1},
      {codectest::PalettePicture(40, 30, 8, ColourfulPalette(256), 4), 2, 3, 4, 4},
      {codectest::PalettePicture(40, 30, 8, ColourfulPalette(256), 3), 2, 3, 3, 4},
      {codectest::PalettePicture(40, 30, 8, ColourfulPalette(256), 10), 4, 3, 10, 4},
      {codectest::PalettePicture(40, 30, 8, ColourfulPalette(256), 100), 8, 3, 100, 8},
      {codectest::PalettePicture(40, 30, 4, ColourfulPalette(16), 16), 4, 3, 16, 4},
      {codectest::PalettePicture(40, 30, 1, ColourfulPalette(2), 2), 1, 3, 2, 1},
  };
  for (const Case& c : cases) {
    const OutputBytes bytes = Encode(codecs::EncodePng, c.picture);
    const Header header = HeaderOf(bytes);
    EXPECT_EQ(header.bitDepth, c.bitDepth) << c.paletteEntries;
    EXPECT_EQ(header.colourType, c.colourType) << c.paletteEntries;
    // An entry takes 3 bytes, so 100 entries make 300. The grey case expects 0 because a greyscale
    // file has no PLTE chunk, for which ChunkBytes returns nothing.
    EXPECT_EQ(ChunkBytes(bytes, "PLTE").size(), size_t(3 * c.paletteEntries));
    EXPECT_FALSE(ChunkData(bytes, "tRNS").has_value());
    const CxImage decoded = Decode(codecs::DecodePng, bytes);
    EXPECT_EQ(decoded.GetBpp(), c.decodedBpp) << c.paletteEntries;
    EXPECT_EQ(codectest::MaxColourDifference(decoded, c.picture), 0) << c.paletteEntries;
  }
  EXPECT_TRUE(Decode(codecs::DecodePng, Encode(codecs::EncodePng, codectest::Grey8(40, 30))).IsGrayScale());
}

TEST(PngCodec, TransparentIndexMovesToEntryZero) {
  const std::vector<RgbQuad> palette = ColourfulPalette(16);
  const CxImage original = codectest::PalettePicture(9, 7, 8, palette, 5);
  CxImage picture = original;
  picture.SetTransIndex(3);
  picture.SetTransColor(palette[3]);
  const OutputBytes bytes = Encode(codecs::EncodePng, picture);
  EXPECT_TRUE(codectest::SameIndices(picture, original));  // renumbering happened on a copy
  // The chunk lists alpha from entry 0 on, and entries it leaves out count as opaque. With the
  // transparent entry moved to the front a single zero byte is enough; at index 3 it would take
  // four.
  EXPECT_EQ(ChunkBytes(bytes, "tRNS"), OutputBytes{0});
  // In a palette file the background is one palette index, here the moved transparent entry.
  EXPECT_EQ(ChunkBytes(bytes, "bKGD"), OutputBytes{0});
  EXPECT_EQ(ChunkBytes(bytes, "PLTE")[0], palette[3].red);
  const CxImage decoded = Decode(codecs::DecodePng, bytes);
  EXPECT_EQ(decoded.GetTransIndex(), 0);
  EXPECT_EQ(decoded.GetTransColor(), palette[3]);
  // One fully clear entry comes back as a transparent index, not as palette alpha.
  EXPECT_FALSE(decoded.AlphaPaletteIsEnabled());
  // Compares colours because the renumbering changes the indices.
  EXPECT_EQ(codectest::MaxColourDifference(decoded, original), 0);
}

TEST(PngCodec, PaletteAlphaIsWrittenOnlyWhenThereIsSome) {
  std::vector<RgbQuad> palette = ColourfulPalette(16);
  // The last of the five values is not opaque, so the chunk cannot be shortened and must hold all
  // five.
  const uint8_t alpha[] = {255, 0, 128, 255, 64};
  // The reserved byte of a palette entry holds its alpha once AlphaPaletteEnable is on.
  for (size_t i = 0; i < 5; ++i) palette[i].reserved = alpha[i];
  CxImage picture = codectest::PalettePicture(8, 8, 8, palette, 5);
  picture.AlphaPaletteEnable(true);
  const OutputBytes bytes = Encode(codecs::EncodePng, picture);
  EXPECT_EQ(ChunkBytes(bytes, "tRNS"), OutputBytes(std::begin(alpha), std::end(alpha)));
  const CxImage decoded = Decode(codecs::DecodePng, bytes);
  EXPECT_TRUE(decoded.AlphaPaletteIsEnabled());
  for (uint8_t i = 0; i < 5; ++i) EXPECT_EQ(decoded.GetPaletteColor(i).reserved, alpha[i]) << int{i};
  EXPECT_EQ(decoded.GetPaletteColor(3), palette[3]);  // opaque entries keep their colour

  // The flag left on over a palette without alpha would make every pixel invisible.
  CxImage opaque = codectest::PalettePicture(8, 8, 8, ColourfulPalette(16), 5);
  opaque.AlphaPaletteEnable(true);
  EXPECT_FALSE(ChunkData(Encode(codecs::EncodePng, opaque), "tRNS").has_value());
}

// Overwrites data of chunk `type` from `offset` on and recomputes the chunk's CRC.
void PatchChunk(OutputBytes& bytes, const char* type, size_t offset, const std::vector<uint8_t>& values) {
  // The chunk must be present and the new values must fit inside its data, as nothing here checks
  // or resizes.
  const size_t data = *ChunkData(bytes, type);
  const uint32_t length = Big32(&bytes[data - 8]);
  std::copy(values.begin(), values.end(), bytes.begin() + data + offset);
  // A PNG CRC covers the type and the data but not the length, so it starts 4 bytes before the
  // data and runs for 4 + length bytes. Without the new value the reader would reject the chunk
  // for its CRC before the patched values mattered.
  const uint32_t crc = static_cast<uint32_t>(crc32(0, &bytes[data - 4], 4 + length));
  for (int i = 0; i < 4; ++i) bytes[data + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
}

// The reverse of Big32: 1000000 becomes 0, 15, 66, 64.
std::vector<uint8_t> BigEndian(uint32_t value) {
  return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value)};
}

// Replaces all 9 bytes of the chunk: two 4-byte densities and the unit, where 1 means per metre
// and 0 means unknown. It needs a file whose writer already put the chunk there.
void SetPhysicalSize(OutputBytes& bytes, uint32_t x, uint32_t y, uint8_t unit) {
  std::vector<uint8_t> values = BigEndian(x);
  const std::vector<uint8_t> yBytes = BigEndian(y);
  values.insert(values.end(), yBytes.begin(), yBytes.end());
  values.push_back(unit);
  PatchChunk(bytes, "pHYs", 0, values);
}

TEST(PngCodec, ResolutionFromThePhysicalSizeInMetres) {
  OutputBytes bytes = Encode(codecs::EncodePng, codectest::Gradient24(4, 4));
  // 5905 per metre is 149.99 dpi and 2835 is 72.01, so both must be rounded to the nearest whole
  // number.
  SetPhysicalSize(bytes, 5905, 2835, 1);
  CxImage decoded = Decode(codecs::DecodePng, bytes);
  EXPECT_EQ(decoded.GetXDPI(), 150);
  EXPECT_EQ(decoded.GetYDPI(), 72);
  SetPhysicalSize(bytes, 2, 1, 0);  // aspect ratio only
  decoded = Decode(codecs::DecodePng, bytes);
  // Without a unit the numbers give no resolution, so both axes fall back to 96 even though the
  // ratio is 2 to 1.
  EXPECT_EQ(decoded.GetXDPI(), 96);
  EXPECT_EQ(decoded.GetYDPI(), 96);
}

// Files of the reference suite (32 x 32), one per colour type and depth.
TEST(PngCodec, ReadsTheReferenceSuite) {
  struct Case {
    const wchar_t* file;
    uint16_t bpp;
    bool alphaPlane;
    int32_t transIndex;
    RgbQuad topLeft;
  };
  const Case cases[] = {
      {L"basn0g02.png", 4, false, -1, {0, 0, 0, 0}},         // 2-bit grey: four levels
      {L"basn0g16.png", 8, false, -1, {0, 0, 0, 0}},         // 16-bit grey cut to 8
      {L"basn3p02.png", 4, false, -1, {255, 0, 0, 0}},       // 2-bit palette
      {L"basn4a16.png", 24, true, -1, {0, 0, 0, 0}},         // grey + alpha
      {L"basn6a16.png", 24, true, -1, {0, 255, 255, 0}},     // 16-bit RGBA
  };
  for (const Case& c : cases) {
    CxImage image;
    ASSERT_TRUE(codecs::DecodePng(codectest::ReadBytes(codectest::DataFile(c.file)), image)) << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), 32u);
    EXPECT_EQ(image.GetBpp(), c.bpp);
    EXPECT_EQ(image.AlphaIsValid(), c.alphaPlane);
    EXPECT_EQ(image.GetTransIndex(), c.transIndex);
    // Rows count from the bottom, so row 31 of a 32-pixel-high picture is the top one.
    RgbQuad topLeft = image.GetPixelColor(0, 31);
    // Cleared so that the comparison below depends on the colour alone.
    topLeft.reserved = 0;
    EXPECT_EQ(topLeft, c.topLeft) << int{topLeft.red} << " " << int{topLeft.green} << " " << int{topLeft.blue};
  }
}

TEST(PngCodec, DamagedFilesFail) {
  const OutputBytes whole = Encode(codecs::EncodePng, codectest::Noise24(64, 64));
  OutputBytes badCrc = whole;
  const size_t idat = *ChunkData(whole, "IDAT");
  // Data offset plus data length is where the CRC begins. Flipping all bits of a byte is sure to
  // change it, and the compressed data stays intact.
  badCrc[idat + Big32(&whole[idat - 8])] ^= 0xFF;  // the first byte of the chunk's CRC
  // A header claiming far more pixels than the file could ever expand to.
  OutputBytes huge = whole;
  // Width is at offset 0 of the header data and height at 4. PatchChunk renews the CRC, so the
  // file is refused for its size and not for a checksum.
  PatchChunk(huge, "IHDR", 0, BigEndian(1000000));
  PatchChunk(huge, "IHDR", 4, BigEndian(1000000));
  struct Case {
    OutputBytes bytes;
    const char* message;
  };
  // The cut at 30 bytes falls inside the header chunk, whose CRC occupies bytes 29 to 32; the cut
  // at half the size comes much later in the file.
  const Case cases[] = {
      {OutputBytes(whole.begin(), whole.begin() + whole.size() / 2), "PNG file is truncated"},
      {OutputBytes(whole.begin(), whole.begin() + 30), "PNG file is truncated"},
      {badCrc, "IDAT: CRC error"},
      {huge, "PNG: picture size 1000000 x 1000000 is too large"},
  };
  for (const Case& c : cases) {
    CxImage image;
    EXPECT_FALSE(codecs::DecodePng(c.bytes, image)) << c.message;
    // A failed decode must leave no picture behind, yet the same object still carries the error
    // text, which is compared word for word.
    EXPECT_FALSE(image.IsValid());
    EXPECT_STREQ(image.GetLastError(), c.message);
  }
}

}  // namespace

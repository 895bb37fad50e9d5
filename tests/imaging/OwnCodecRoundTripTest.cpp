// Our own readers and writers give back what they wrote: pixels, palette and bit depth,
// transparency and resolution, wherever the format holds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CodecPictures.h"
#include "imaging/formats/common/RgbRows.h"

namespace {

using namespace codec_test;
using Encoder = bool (*)(const CxImage&, const EncodeExtras&, codecs::OutputBytes&, std::string&);
using Decoder = bool (*)(codecs::FileBytes, CxImage&);

// Ties one codec's writer and reader to what a decoded picture must report. The tests loop over
// pointers to the constants below, so adding a format to a loop runs it through the same checks in
// RoundTrip.
struct Format {
  const char* name;
  Encoder encode;
  Decoder decode;
  uint32_t type;
  // When false, RoundTrip expects 96 dpi on both axes, whatever resolution the picture had before
  // it was written.
  bool keepsResolution;
};

const Format kBmp{"BMP", codecs::EncodeBmp, codecs::DecodeBmp, kImageBmp, true};
const Format kGif{"GIF", codecs::EncodeGif, codecs::DecodeGif, kImageGif, false};
const Format kIco{"ICO", codecs::EncodeIco, codecs::DecodeIco, kImageIco, true};
const Format kTga{"TGA", codecs::EncodeTga, codecs::DecodeTga, kImageTga, false};
const Format kPcx{"PCX", codecs::EncodePcx, codecs::DecodePcx, kImagePcx, true};
const Format kWbmp{"WBMP", codecs::EncodeWbmp, codecs::DecodeWbmp, kImageWbmp, false};
const Format kPgx{"PGX", codecs::EncodePgx, codecs::DecodePgx, kImagePgx, false};
const Format kPnm{"PNM", codecs::EncodePnm, codecs::DecodePnm, kImagePnm, false};
const Format kRas{"RAS", codecs::EncodeRas, codecs::DecodeRas, kImageRas, false};

// Checks with EXPECT because gtest's ASSERT macros only work in functions returning void. After a
// failed decode the caller still gets a picture and goes on to compare it, so the first failure
// reported is the one to read.
CxImage RoundTrip(const Format& format, const CxImage& picture) {
  const codecs::OutputBytes bytes = codectest::Encode(format.encode, picture);
  CxImage decoded;
  EXPECT_TRUE(format.decode(bytes, decoded)) << format.name << ": " << decoded.GetLastError();
  EXPECT_EQ(decoded.GetType(), format.type) << format.name;
  // For a picture from WithResolution, BMP must give back 150 and 72, while GIF must give 96 and
  // 96.
  EXPECT_EQ(decoded.GetXDPI(), format.keepsResolution ? picture.GetXDPI() : 96) << format.name;
  EXPECT_EQ(decoded.GetYDPI(), format.keepsResolution ? picture.GetYDPI() : 96) << format.name;
  return decoded;
}

// Takes its picture by value and returns the changed copy. The two values differ from each other
// and from 96, so swapped axes and a lost resolution both show up.
CxImage WithResolution(CxImage picture) {
  picture.SetXDPI(150);
  picture.SetYDPI(72);
  return picture;
}

TEST(OwnCodecRoundTrip, PalettePicturesKeepPaletteIndicesAndDepth) {
  struct Case {
    const Format* format;
    uint32_t bits;
  };
  // PCX has no 1-bit case here because its bits mean black and white rather than palette entries;
  // a test further down covers that.
  const Case cases[] = {{&kBmp, 1}, {&kBmp, 4}, {&kBmp, 8}, {&kGif, 1}, {&kGif, 4}, {&kGif, 8}, {&kIco, 1},
                        {&kIco, 4}, {&kIco, 8}, {&kTga, 8}, {&kPcx, 4}, {&kPcx, 8}};
  // A row of 37 pixels takes 4 bytes and 5 bits at 1 bit per pixel, and 18 and a half bytes at 4
  // bits. At 8 bits it ends on a whole byte, but 37 is still no multiple of BMP's 4-byte row unit.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format->name) + " " + std::to_string(c.bits) + " bits");
    // Odd sizes: rows end inside a byte and need padding.
    const CxImage picture = WithResolution(PalettePicture(37, 23, c.bits));
    EXPECT_TRUE(SamePaletteAndIndices(picture, RoundTrip(*c.format, picture)));
  }
}

// Enough pixels without a pattern that the GIF coder's table fills and starts again
// many times, at every code size.
TEST(OwnCodecRoundTrip, GifCodesLargeNoisyPictures) {
  for (const uint32_t bits : {1u, 4u, 8u}) {
    SCOPED_TRACE(std::to_string(bits) + " bits");
    // GIF codes stop at 12 bits, so the table holds at most 4096 entries against the 61,103 pixels
    // here.
    const CxImage picture = NoisyPalettePicture(301, 203, bits);
    EXPECT_TRUE(SamePaletteAndIndices(picture, RoundTrip(kGif, picture)));
  }
}

TEST(OwnCodecRoundTrip, TrueColourPicturesKeepEveryColour) {
  for (const Format* format : {&kBmp, &kGif, &kIco, &kTga, &kPcx, &kPnm, &kRas}) {
    SCOPED_TRACE(format->name);
    // 40 x 33 cuts into GIF tiles of 17 x 15 with narrower and lower ones at the edges.
    const CxImage picture = WithResolution(codectest::Noise24(40, 33));
    const CxImage decoded = RoundTrip(*format, picture);
    // GIF also has to come back as 24 bits, although one block has at most 256 colours. A 17 x 15
    // tile has 255 pixels, so its own palette can hold each of them exactly with an entry to
    // spare.
    EXPECT_EQ(decoded.GetBpp(), 24);
    EXPECT_TRUE(SameColours(picture, decoded));
  }
}

TEST(OwnCodecRoundTrip, GreyPicturesOfTheJpeg2000FamilyStayGrey) {
  for (const Format* format : {&kPgx, &kPnm, &kRas}) {
    SCOPED_TRACE(format->name);
    const CxImage picture = codectest::Grey8(31, 17);
    const CxImage decoded = RoundTrip(*format, picture);
    EXPECT_TRUE(decoded.IsGrayScale());
    // Grey values alone are not enough: the palette and the indices must match too, so an inverted
    // ramp with inverted indices fails.
    EXPECT_TRUE(SamePaletteAndIndices(picture, decoded));
  }
}

// PCX and WBMP bits mean black and white: whichever entry of a 1-bit palette is
// lighter comes back white.
TEST(OwnCodecRoundTrip, BlackAndWhiteFormatsKeepWhichPixelsAreWhite) {
  const RgbQuad black{0, 0, 0, 0};
  const RgbQuad white{255, 255, 255, 0};
  for (const Format* format : {&kPcx, &kWbmp}) {
    // Copying the bits without looking at the palette could pass for one order of the entries but
    // not for both.
    for (const bool whiteFirst : {false, true}) {
      SCOPED_TRACE(std::string(format->name) + (whiteFirst ? ", white first" : ", black first"));
      // 255 pixels fill 31 bytes and 7 bits, leaving one padding bit. The width also needs two
      // bytes in a WBMP header, where each byte carries 7 bits.
      CxImage picture = WithResolution(PalettePicture(255, 9, 1));
      picture.SetPaletteColor(0, whiteFirst ? white : black);
      picture.SetPaletteColor(1, whiteFirst ? black : white);
      const CxImage decoded = RoundTrip(*format, picture);
      EXPECT_EQ(decoded.GetBpp(), 1);
      // Compares colours and not indices, since the entries may come back in the other order.
      EXPECT_TRUE(SameColours(picture, decoded));
    }
  }
}

TEST(OwnCodecRoundTrip, GifKeepsTheTransparentIndex) {
  CxImage picture = PalettePicture(20, 10, 8);
  picture.SetTransIndex(3);
  // Index and colour are set separately on the picture, and both are checked after decoding.
  picture.SetTransColor(picture.GetPaletteColor(3));
  const CxImage decoded = RoundTrip(kGif, picture);
  EXPECT_EQ(decoded.GetTransIndex(), 3);
  EXPECT_EQ(decoded.GetTransColor(), picture.GetPaletteColor(3));
}

TEST(OwnCodecRoundTrip, TrueColourGifKeepsTheTransparentColour) {
  CxImage picture = codectest::Noise24(20, 18);
  const RgbQuad transparent = picture.GetPixelColor(4, 4);
  // A 24-bit picture has no palette for this index to point into; the colour set next tells which
  // pixels are transparent.
  picture.SetTransIndex(0);
  picture.SetTransColor(transparent);
  const CxImage decoded = RoundTrip(kGif, picture);
  EXPECT_TRUE(SameColours(picture, decoded));
  // Which entry becomes transparent is left to the writer, so the test asks only that there is one
  // and that it has the right colour.
  EXPECT_GE(decoded.GetTransIndex(), 0);
  EXPECT_EQ(decoded.GetTransColor(), transparent);
}

// GIF holds one level of transparency: an alpha plane's pixels less than half opaque
// come back transparent, the others opaque in their own colours, across several tiles;
// the transparent entry's colour is one that no pixel shown has.
TEST(OwnCodecRoundTrip, TrueColourGifKeepsWhatTheAlphaPlaneClears) {
  CxImage picture = codectest::Noise24(40, 20);
  ASSERT_TRUE(picture.AlphaCreate());
  for (uint32_t y = 0; y < 20; ++y) {
    for (uint32_t x = 0; x < 40; ++x) {
      *picture.AlphaGetPointer(x, y) = static_cast<uint8_t>((x * 7 + y * 3) % 256);
      // Some of these black pixels are opaque: at x = 20, y = 0 the alpha is 140. They must stay
      // visible black and not merge with the transparent entry.
      if (x % 5 == 0) picture.SetPixelColor(x, y, RgbQuad{0, 0, 0, 0});  // black, as an empty entry is
    }
  }
  const CxImage decoded = RoundTrip(kGif, picture);
  const std::vector<uint8_t> written = codecs::RowsFromTop(picture, codecs::PixelLayout::kRgba);
  const std::vector<uint8_t> read = codecs::RowsFromTop(decoded, codecs::PixelLayout::kRgba);
  // Must stop the test on a mismatch, because the loop indexes both buffers by the size of one.
  ASSERT_EQ(read.size(), written.size());
  for (size_t i = 0; i < read.size(); i += 4) {
    // In the top row x = 18 has alpha 126 and must come back as 0, while x = 19 has 133 and must
    // come back as 255.
    const bool clear = written[i + 3] < 128;
    ASSERT_EQ(read[i + 3], clear ? 0 : 255) << "pixel " << i / 4;
    // Colours of clear pixels are not compared, as those pixels take the colour of the transparent
    // entry.
    if (!clear) {
      ASSERT_TRUE(std::equal(&read[i], &read[i + 3], &written[i])) << "pixel " << i / 4;
    }
  }
}

TEST(OwnCodecRoundTrip, AlphaPlaneSurvivesIconTgaAndPcx) {
  CxImage picture = codectest::Noise24(19, 7);
  ASSERT_TRUE(picture.AlphaCreate());
  for (uint32_t y = 0; y < 7; ++y) {
    // The values run from 0 to 18 * 13 + 6 = 240 without wrapping, and as y stays below 13 no two
    // pixels share one. Any swapped or flipped row or column is therefore noticed.
    for (uint32_t x = 0; x < 19; ++x) *picture.AlphaGetPointer(x, y) = static_cast<uint8_t>(x * 13 + y);
  }
  for (const Format* format : {&kIco, &kTga, &kPcx}) {
    SCOPED_TRACE(format->name);
    const CxImage decoded = RoundTrip(*format, picture);
    EXPECT_TRUE(SameColours(picture, decoded));
    ASSERT_TRUE(decoded.AlphaIsValid());
    for (uint32_t y = 0; y < 7; ++y) {
      for (uint32_t x = 0; x < 19; ++x) ASSERT_EQ(*decoded.AlphaGetPointer(x, y), *picture.AlphaGetPointer(x, y));
    }
  }
}

TEST(OwnCodecRoundTrip, IconMaskMakesTheTransparentIndexClear) {
  CxImage picture = PalettePicture(16, 16, 4);
  picture.SetTransIndex(5);
  picture.SetTransColor(picture.GetPaletteColor(5));
  const CxImage decoded = RoundTrip(kIco, picture);
  EXPECT_TRUE(SamePaletteAndIndices(picture, decoded));
  ASSERT_TRUE(decoded.AlphaIsValid());
  for (uint32_t y = 0; y < 16; ++y) {
    for (uint32_t x = 0; x < 16; ++x) {
      // The icon's mask comes back as an alpha plane beside the unchanged palette indices: 0 where
      // the index is 5, 255 elsewhere.
      EXPECT_EQ(*decoded.AlphaGetPointer(x, y), picture.GetPixelIndex(x, y) == 5 ? 0 : 255);
    }
  }
}

}  // namespace

// Turning pictures upright from their recorded orientation, and further by quarter turns.
#include <gtest/gtest.h>

#include "LetterPictures.h"
#include "imaging/operations/Crop.h"
#include "imaging/operations/Orientation.h"
#include "imaging/picture/CxImage.h"

namespace {

TEST(TurnUpright, EachOrientationMirrorsOrTurnsAsExifDefines) {
  struct Case {
    uint8_t orientation;
    const char* upright;
  };
  // Orientation 6 is a quarter turn clockwise: the left column A, D read from the bottom up
  // becomes the top row DA. The values 0 and 9 are outside the defined range; they succeed and
  // change nothing.
  const Case cases[] = {
      {1, "ABC/DEF"},     {2, "CBA/FED"},     {3, "FED/CBA"},     {4, "DEF/ABC"},
      {5, "AD/BE/CF"},    {6, "DA/EB/FC"},    {7, "FC/EB/DA"},    {8, "CF/BE/AD"},
      {0, "ABC/DEF"},     {9, "ABC/DEF"},
  };
  for (uint32_t bpp : {8u, 24u}) {
    for (const Case& c : cases) {
      CxImage picture = Letters(bpp);
      ASSERT_TRUE(imaging::TurnUpright(picture, c.orientation));
      EXPECT_EQ(AsLetters(picture), c.upright) << int{c.orientation} << " at " << bpp;
      // Orientations 5 to 8 swap rows and columns, so the horizontal and vertical resolution must
      // change places as well.
      const bool turned = c.orientation >= 5 && c.orientation <= 8;
      EXPECT_EQ(picture.GetXDPI(), turned ? 300 : 72);
      EXPECT_EQ(picture.GetYDPI(), turned ? 72 : 300);
      EXPECT_EQ(picture.GetType(), kImageJpg);
      EXPECT_EQ(picture.GetTransIndex(), bpp == 24 ? -1 : 4);
      if (bpp == 8) {
        EXPECT_EQ(picture.GetPaletteColor(5), (RgbQuad{5, 10, 15, 20}));
      }
    }
  }
}

// Packed indices (1 and 4 bits, rows crossing byte boundaries) and true colour end where
// the same pixels of an 8-bit picture end.
TEST(TurnUpright, EveryDepthTurnsLikeEightBits) {
  // 13 pixels fill no whole number of bytes at 1 bit (13 bits) or 4 bits (52 bits), and neither do
  // the 5 that form a row after a quarter turn.
  const uint32_t width = 13;
  const uint32_t height = 5;
  for (uint32_t bpp : {1u, 4u, 24u}) {
    CxImage reference;
    ASSERT_TRUE(reference.Create(width, height, 8));
    CxImage picture;
    ASSERT_TRUE(picture.Create(width, height, bpp));
    uint32_t state = 99;
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        state = state * 1103515245 + 12345;
        // The high bits are used because the low bits of such a generator repeat after a few
        // steps. The remainder keeps the index within the depth: 0 to 1, 0 to 15 or 0 to 255.
        const auto index = static_cast<uint8_t>((state >> 16) % (bpp == 24 ? 256 : 1u << bpp));
        reference.SetPixelIndex(x, y, index);
        if (bpp == 24) {
          picture.SetPixelColor(x, y, RgbQuad{index, uint8_t(255 - index), index, 0});
        } else {
          picture.SetPixelIndex(x, y, index);
        }
      }
    }
    for (uint8_t orientation = 2; orientation <= 8; ++orientation) {
      // TurnUpright changes its picture in place, so every orientation starts from fresh copies.
      CxImage expected = reference;
      CxImage turned = picture;
      ASSERT_TRUE(imaging::TurnUpright(expected, orientation));
      ASSERT_TRUE(imaging::TurnUpright(turned, orientation));
      ASSERT_EQ(turned.GetWidth(), expected.GetWidth());
      ASSERT_EQ(turned.GetHeight(), expected.GetHeight());
      ASSERT_EQ(turned.GetBpp(), bpp);
      // Counting gives one failure for each orientation and depth instead of one for each wrong
      // pixel.
      int mismatches = 0;
      for (uint32_t y = 0; y < turned.GetHeight(); ++y) {
        for (uint32_t x = 0; x < turned.GetWidth(); ++x) {
          const uint8_t index = bpp == 24 ? turned.GetPixelColor(x, y).blue : turned.GetPixelIndex(x, y);
          if (index != expected.GetPixelIndex(x, y)) ++mismatches;
        }
      }
      EXPECT_EQ(mismatches, 0) << int{orientation} << " at " << bpp;
    }
  }
}

// The size of the file a reduced picture was decoded from turns with it; a picture that
// records none keeps none, so that its file size stays its own through a later crop.
TEST(TurnUpright, TurnsARecordedFileSizeOnly) {
  CxImage reduced = Letters(8);
  reduced.SetFileSize(30, 20);
  ASSERT_TRUE(imaging::TurnUpright(reduced, 6));
  EXPECT_EQ(reduced.GetFileWidth(), 20u);
  EXPECT_EQ(reduced.GetFileHeight(), 30u);
  CxImage whole = Letters(8);
  ASSERT_TRUE(imaging::TurnUpright(whole, 6));
  ASSERT_TRUE(imaging::Crop(whole, {0, 0, 1, 1}));
  EXPECT_EQ(whole.GetFileWidth(), 1u);
  EXPECT_EQ(whole.GetFileHeight(), 1u);
}

// Quarter turns asked by the user are the turns of the matching orientations.
TEST(RotateClockwise, QuarterTurnsAndNothingElse) {
  const struct {
    int32_t degrees;
    const char* turned;
  } cases[] = {{90, "DA/EB/FC"}, {180, "FED/CBA"}, {270, "CF/BE/AD"}, {0, "ABC/DEF"}, {45, "ABC/DEF"}, {360, "ABC/DEF"}};
  for (const auto& c : cases) {
    CxImage picture = Letters(4);
    ASSERT_TRUE(imaging::RotateClockwise(picture, c.degrees));
    EXPECT_EQ(AsLetters(picture), c.turned) << c.degrees;
  }
}

}  // namespace

// GrayScale, HistogramNormalize and Dither: the operations built on grey levels.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/picture/CxImage.h"

namespace {

// Builds small pictures in memory, runs the grey-level operations on them and compares pixels,
// palette entries, depth and alpha with values worked out by hand. Filled24 makes a true-colour
// picture of one colour, and some tests then overwrite a few pixels to shape the histogram. The
// operations change the picture they are called on, so where no change is expected, the test
// copies the bytes first and compares them afterwards.
CxImage Filled24(uint32_t width, uint32_t height, RgbQuad colour) {
  CxImage image;
  EXPECT_TRUE(image.Create(width, height, 24));
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) image.SetPixelColor(x, y, colour);
  }
  return image;
}

RgbQuad Grey(uint8_t level) { return RgbQuad{level, level, level, 0}; }

TEST(GrayScale, TrueColourBecomesEightBitRamp) {
  struct Case {
    RgbQuad colour;
    uint8_t level;
  };
  // The braces list blue, green, red, so the first case is pure red: 0.299 * 255 = 76.2 gives 76.
  // Green shows that the level is cut off, not rounded: 0.587 * 255 = 149.7 gives 149.
  const Case cases[] = {{{0, 0, 255, 0}, 76}, {{255, 255, 255, 0}, 255}, {{0, 255, 0, 0}, 149}, {{255, 0, 0, 0}, 29}};
  for (const Case& c : cases) {
    CxImage image = Filled24(3, 2, c.colour);
    ASSERT_TRUE(image.AlphaCreate());
    *image.AlphaGetPointer(2, 1) = 7;
    ASSERT_TRUE(image.GrayScale());
    EXPECT_EQ(image.GetBpp(), 8);
    EXPECT_TRUE(image.IsGrayScale());
    EXPECT_EQ(image.GetPixelIndex(2, 1), c.level);
    EXPECT_EQ(*image.AlphaGetPointer(2, 1), 7);
  }
}

TEST(GrayScale, PalettePicturesTakeTheLevelsOfTheirEntries) {
  CxImage eight;
  ASSERT_TRUE(eight.Create(2, 1, 8));
  eight.SetPaletteColor(3, RgbQuad{0, 0, 255, 0});
  eight.SetPaletteColor(9, RgbQuad{255, 255, 255, 0});
  eight.SetPixelIndex(0, 0, 3);
  eight.SetPixelIndex(1, 0, 9);
  // Pixel indexes become levels, so the transparent index has to move with them: entry 3 is pure
  // red and turns into 76.
  eight.SetTransIndex(3);
  eight.SetClrImportant(10);
  ASSERT_TRUE(eight.GrayScale());
  EXPECT_TRUE(eight.IsGrayScale());
  EXPECT_EQ(eight.GetPixelIndex(0, 0), 76);
  EXPECT_EQ(eight.GetPixelIndex(1, 0), 255);
  EXPECT_EQ(eight.GetTransIndex(), 76);
  EXPECT_EQ(eight.GetClrImportant(), 0u);

  CxImage four;
  // Level 149 does not fit into 4 bits, whose highest index is 15, so the picture has to grow to 8
  // bits.
  ASSERT_TRUE(four.Create(3, 1, 4));
  four.SetPaletteColor(1, RgbQuad{0, 255, 0, 0});
  four.SetPixelIndex(2, 0, 1);
  four.SetTransIndex(1);
  ASSERT_TRUE(four.GrayScale());
  EXPECT_EQ(four.GetBpp(), 8);
  EXPECT_TRUE(four.IsGrayScale());
  EXPECT_EQ(four.GetPixelIndex(0, 0), 0);
  EXPECT_EQ(four.GetPixelIndex(2, 0), 149);
  EXPECT_EQ(four.GetTransIndex(), 149);  // the transparent pixels stay transparent
}

TEST(HistogramNormalize, StretchesTwoLevelsToZeroAnd254) {
  // 50 pixels at 50, 49 at 200, and one blue pixel below the 1% threshold.
  CxImage image = Filled24(10, 10, Grey(50));
  // Covers rows 5 to 8 and the first nine pixels of row 9, 49 in all, which leaves (9, 9) for the
  // blue one.
  for (uint32_t i = 50; i < 99; ++i) image.SetPixelColor(i % 10, i / 10, Grey(200));
  image.SetPixelColor(9, 9, RgbQuad{200, 0, 0, 0});
  ASSERT_TRUE(image.AlphaCreate());
  ASSERT_TRUE(image.HistogramNormalize());
  EXPECT_EQ(image.GetPixelColor(0, 0), (RgbQuad{0, 0, 0, 255}));
  EXPECT_EQ(image.GetPixelColor(0, 5), (RgbQuad{254, 254, 254, 255}));
  // Y 22 maps to 0; blue = 0 + 1.770f * (U - 128) truncated (double constants would give 177).
  EXPECT_EQ(image.GetPixelColor(9, 9), (RgbQuad{176, 0, 0, 255}));
}

TEST(HistogramNormalize, ThresholdCutsTheOutermostHundredth) {
  // 200 pixels: 2 black and 2 white outliers do not widen the range 100..150.
  CxImage image = Filled24(20, 10, Grey(100));
  for (uint32_t x = 0; x < 20; ++x) image.SetPixelColor(x, 9, Grey(150));
  image.SetPixelColor(0, 0, Grey(0));
  image.SetPixelColor(1, 0, Grey(0));
  image.SetPixelColor(2, 0, Grey(255));
  image.SetPixelColor(3, 0, Grey(255));
  // One hundredth of 200 pixels is 2, and two outliers at each end do not exceed it, so the range
  // stays 100..150. Inside it the top level maps to 254 * 50 / 50 = 254; only levels above the
  // range reach 255.
  ASSERT_TRUE(image.HistogramNormalize());
  EXPECT_EQ(image.GetPixelColor(0, 0).red, 0);
  EXPECT_EQ(image.GetPixelColor(2, 0).red, 255);  // above high: 255
  EXPECT_EQ(image.GetPixelColor(5, 5).red, 0);
  EXPECT_EQ(image.GetPixelColor(5, 9).red, 254);
}

TEST(HistogramNormalize, OneLevelIsRefusedUnchanged) {
  for (uint8_t level : {0, 77, 255}) {
    CxImage image = Filled24(4, 3, Grey(level));
    const std::vector<uint8_t> before(image.GetDIB(), image.GetDIB() + image.GetSize());
    EXPECT_FALSE(image.HistogramNormalize()) << int(level);
    EXPECT_EQ(std::vector<uint8_t>(image.GetDIB(), image.GetDIB() + image.GetSize()), before);
  }
}

TEST(HistogramNormalize, PalettePicturesChangeTheirEntries) {
  CxImage image;
  ASSERT_TRUE(image.Create(4, 1, 8));
  image.SetPaletteColor(0, RgbQuad{50, 50, 50, 9});
  image.SetPaletteColor(1, RgbQuad{200, 200, 200, 0});
  image.SetPaletteColor(2, RgbQuad{120, 120, 120, 0});  // in no pixel: not counted, but mapped
  // Pixels 0 and 1 keep index 0, so the histogram holds two pixels at 50 and two at 200, and the
  // range is 50..200.
  image.SetPixelIndex(2, 0, 1);
  image.SetPixelIndex(3, 0, 1);
  ASSERT_TRUE(image.HistogramNormalize());
  EXPECT_EQ(image.GetPaletteColor(0), (RgbQuad{0, 0, 0, 9}));
  EXPECT_EQ(image.GetPaletteColor(1), (RgbQuad{254, 254, 254, 0}));
  EXPECT_EQ(image.GetPaletteColor(2), (RgbQuad{118, 118, 118, 0}));  // 254 * 70 / 150
  EXPECT_EQ(image.GetPixelIndex(3, 0), 1);
}

// Each pixel passes on parts of its error, cut towards zero: a quarter to the next pixel and to
// the one directly below, an eighth two to the right and one down-left, a sixteenth two down-left.
// For (0,1) that is 128 / 4 = 32, -95 / 8 = -11 and 121 / 16 = 7.
TEST(Dither, UniformMidGreyStartsBlackAndCarriesItsError) {
  CxImage image = Filled24(3, 2, Grey(128));
  ASSERT_TRUE(image.AlphaCreate());
  ASSERT_TRUE(image.Dither(2));
  EXPECT_EQ(image.GetBpp(), 1);
  EXPECT_EQ(image.GetPaletteColor(0), (RgbQuad{0, 0, 0, 0}));
  EXPECT_EQ(image.GetPaletteColor(1), (RgbQuad{255, 255, 255, 0}));
  EXPECT_TRUE(image.AlphaIsValid());
  // (0,0): 128 is dark, error +128. (1,0): 128 + 32 = 160, white, error -95.
  // (2,0): 128 + 16 - 23 = 121, black.
  EXPECT_EQ(image.GetPixelIndex(0, 0), 0);
  EXPECT_EQ(image.GetPixelIndex(1, 0), 1);
  EXPECT_EQ(image.GetPixelIndex(2, 0), 0);
  // (0,1): 128 + 32 - 11 + 7 = 156, white.
  EXPECT_EQ(image.GetPixelIndex(0, 1), 1);
}

TEST(Dither, ExtremesAndRefusals) {
  // Nine pixels at 1 bit take more than one byte, so the last column checks the step into the
  // second byte.
  CxImage black = Filled24(9, 3, Grey(0));
  CxImage white = Filled24(9, 3, Grey(255));
  ASSERT_TRUE(black.Dither(2));
  ASSERT_TRUE(white.Dither(2));
  for (uint32_t y = 0; y < 3; ++y) {
    for (uint32_t x = 0; x < 9; ++x) {
      EXPECT_EQ(black.GetPixelIndex(x, y), 0);
      EXPECT_EQ(white.GetPixelIndex(x, y), 1);
    }
  }
  const std::vector<uint8_t> before(white.GetDIB(), white.GetDIB() + white.GetSize());
  EXPECT_TRUE(white.Dither(2));  // already 1 bit
  EXPECT_EQ(std::vector<uint8_t>(white.GetDIB(), white.GetDIB() + white.GetSize()), before);

  CxImage grey = Filled24(2, 2, Grey(90));
  EXPECT_FALSE(grey.Dither(0));
  EXPECT_EQ(grey.GetBpp(), 24);
}

}  // namespace

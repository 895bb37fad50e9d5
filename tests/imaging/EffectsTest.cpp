// Negative, Mirror and Flip.
#include <gtest/gtest.h>

#include "imaging/picture/CxImage.h"

namespace {

// Each colour byte v becomes 255 - v, while alpha and the reserved byte stay. The transparent
// colour has to be inverted along with the pixels, or it would stop matching them: 10, 20, 30
// becomes 245, 235, 225.
TEST(Negative, TrueColourInvertsBytesAndTransparentColour) {
  CxImage image;
  ASSERT_TRUE(image.Create(2, 1, 24));
  image.SetPixelColor(0, 0, RgbQuad{0, 100, 255, 0});
  ASSERT_TRUE(image.AlphaCreate());
  *image.AlphaGetPointer(0, 0) = 40;
  image.SetTransColor(RgbQuad{10, 20, 30, 4});
  ASSERT_TRUE(image.Negative());
  EXPECT_EQ(image.GetPixelColor(0, 0), (RgbQuad{255, 155, 0, 40}));
  EXPECT_EQ(image.GetPixelColor(1, 0), (RgbQuad{255, 255, 255, 255}));
  EXPECT_EQ(image.GetTransColor(), (RgbQuad{245, 235, 225, 4}));
}

TEST(Negative, GreyRampInvertsIndicesOtherPalettesTheirEntries) {
  CxImage grey;
  ASSERT_TRUE(grey.Create(3, 1, 8));
  grey.SetGrayPalette();
  grey.SetPixelIndex(0, 0, 0);
  grey.SetPixelIndex(1, 0, 200);
  // The transparent index must follow the pixels that use it: 255 - 200 = 55 for both.
  grey.SetTransIndex(200);
  ASSERT_TRUE(grey.Negative());
  EXPECT_TRUE(grey.IsGrayScale());
  EXPECT_EQ(grey.GetPixelIndex(0, 0), 255);
  EXPECT_EQ(grey.GetPixelIndex(1, 0), 55);
  EXPECT_EQ(grey.GetTransIndex(), 55);

  // Indices are inverted within the 16 entries, so 3 becomes 15 - 3 = 12.
  CxImage ramp4;  // entry i = (i, i, i) over 16 entries counts as the ramp too
  ASSERT_TRUE(ramp4.Create(3, 1, 4));
  for (uint8_t i = 0; i < 16; ++i) ramp4.SetPaletteColor(i, RgbQuad{i, i, i, 0});
  ramp4.SetPixelIndex(2, 0, 3);
  ASSERT_TRUE(ramp4.Negative());
  EXPECT_EQ(ramp4.GetPixelIndex(2, 0), 12);
  EXPECT_EQ(ramp4.GetPixelIndex(0, 0), 15);

  CxImage colours;
  ASSERT_TRUE(colours.Create(2, 1, 1));
  colours.SetPaletteColor(0, RgbQuad{0, 0, 0, 0});
  // Indices stay here and the entries change instead, with the reserved 128 kept.
  colours.SetPaletteColor(1, RgbQuad{255, 255, 255, 128});  // not the identity ramp
  colours.SetPixelIndex(1, 0, 1);
  ASSERT_TRUE(colours.Negative());
  EXPECT_EQ(colours.GetPixelIndex(1, 0), 1);
  EXPECT_EQ(colours.GetPaletteColor(0), (RgbQuad{255, 255, 255, 0}));
  EXPECT_EQ(colours.GetPaletteColor(1), (RgbQuad{0, 0, 0, 128}));
}

TEST(Mirror, ExchangesColumnsAtEveryDepth) {
  for (uint32_t bpp : {1u, 4u, 8u, 24u}) {
    CxImage image;
    // Column x goes to 10 - x, so 3 lands in 7. Eleven columns end inside a byte at 1 and 4 bits,
    // so reversing whole bytes would put pixels in the wrong column.
    ASSERT_TRUE(image.Create(11, 2, bpp));
    // Entries 0 and 1 become black and red, so that the marked colour has an exact match in the
    // palettes.
    for (uint32_t i = 0; i < 2; ++i) image.SetPaletteColor(static_cast<uint8_t>(i), RgbQuad{0, 0, uint8_t(255 * i), 0});
    ASSERT_TRUE(image.AlphaCreate());
    // Row 1 holds one marked pixel in the last column, row 0 one in column 3.
    const RgbQuad marked{0, 0, 255, 0};
    image.SetPixelColor(10, 1, marked);
    image.SetPixelColor(3, 0, marked);
    *image.AlphaGetPointer(10, 1) = 5;
    ASSERT_TRUE(image.Mirror());
    for (uint32_t x = 0; x < 11; ++x) {
      EXPECT_EQ(image.GetPixelColor(x, 1).red, x == 0 ? 255 : 0) << bpp << " bits, column " << x;
      EXPECT_EQ(image.GetPixelColor(x, 0).red, x == 7 ? 255 : 0) << bpp << " bits, column " << x;
    }
    EXPECT_EQ(*image.AlphaGetPointer(0, 1), 5);
    EXPECT_EQ(*image.AlphaGetPointer(10, 1), 255);
  }
}

// Row y goes to 2 - y: rows 0 and 2 change places, with their alpha, and the middle row stays.
TEST(Flip, ExchangesRowsAndAlpha) {
  CxImage image;
  ASSERT_TRUE(image.Create(2, 3, 8));
  image.SetPixelIndex(1, 0, 9);
  image.SetPixelIndex(0, 1, 4);
  ASSERT_TRUE(image.AlphaCreate());
  *image.AlphaGetPointer(1, 0) = 3;
  ASSERT_TRUE(image.Flip());
  EXPECT_EQ(image.GetPixelIndex(1, 2), 9);
  EXPECT_EQ(image.GetPixelIndex(1, 0), 0);
  EXPECT_EQ(image.GetPixelIndex(0, 1), 4);
  EXPECT_EQ(*image.AlphaGetPointer(1, 2), 3);
  EXPECT_EQ(*image.AlphaGetPointer(1, 0), 255);
}

}  // namespace

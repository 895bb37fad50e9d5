// IncreaseBpp and DecreaseBpp.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "imaging/picture/CxImage.h"

namespace {

// Copies the bytes, so a later comparison finds any change made to the picture in place.
std::vector<uint8_t> Block(const CxImage& image) { return {image.GetDIB(), image.GetDIB() + image.GetSize()}; }

// The casts wrap at 256: pixel (15, 7) has blue 555 - 512 = 43, green 371 - 256 = 115 and red 242.
// In the sizes used here each pixel has its own colour.
CxImage Gradient24(uint32_t width, uint32_t height) {
  CxImage image;
  EXPECT_TRUE(image.Create(width, height, 24));
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      image.SetPixelColor(x, y, RgbQuad{uint8_t(x * 37), uint8_t(y * 53), uint8_t((x + y) * 11), 0});
    }
  }
  return image;
}

TEST(IncreaseBpp, RefusesOtherBitCountsAndLowerDepths) {
  CxImage image;
  ASSERT_TRUE(image.Create(3, 2, 8));
  image.SetPixelIndex(1, 1, 7);
  const std::vector<uint8_t> before = Block(image);
  for (uint32_t bpp : {0u, 1u, 2u, 3u, 5u, 6u, 7u, 16u, 32u}) EXPECT_FALSE(image.IncreaseBpp(bpp)) << bpp;
  // 4 is a valid depth but lower than 8, so it is refused; asking for the present depth succeeds.
  // The comparison at the end covers all these calls and shows that none touched the picture.
  EXPECT_FALSE(image.IncreaseBpp(4));
  EXPECT_TRUE(image.IncreaseBpp(8));
  EXPECT_EQ(Block(image), before);
}

TEST(IncreaseBpp, PaletteDepthsKeepIndicesAndPalette) {
  CxImage image;
  // Nine pixels at 1 bit need a second byte, so pixel 8 checks that the conversion carries on past
  // the first one.
  ASSERT_TRUE(image.Create(9, 2, 1));
  image.SetPaletteColor(1, RgbQuad{1, 2, 3, 0});
  image.SetPixelIndex(8, 1, 1);
  ASSERT_TRUE(image.AlphaCreate());
  ASSERT_TRUE(image.IncreaseBpp(4));
  EXPECT_EQ(image.GetBpp(), 4);
  EXPECT_EQ(image.GetPixelIndex(8, 1), 1);
  EXPECT_EQ(image.GetPixelIndex(7, 1), 0);
  EXPECT_EQ(image.GetPaletteColor(1), (RgbQuad{1, 2, 3, 0}));
  EXPECT_TRUE(image.AlphaIsValid());
  ASSERT_TRUE(image.IncreaseBpp(8));
  EXPECT_EQ(image.GetPixelIndex(8, 1), 1);
}

TEST(IncreaseBpp, TrueColourTakesPaletteAlphaAndTransparentColour) {
  CxImage image;
  ASSERT_TRUE(image.Create(2, 1, 8));
  image.SetPaletteColor(0, RgbQuad{10, 20, 30, 255});
  // The reserved byte holds the entry's alpha, and a nonzero one in entry 0 makes the palette
  // carry alpha. At 24 bits these values move to the alpha plane, where pixel 0 reads 255 and
  // pixel 1 reads 0.
  image.SetPaletteColor(5, RgbQuad{40, 50, 60, 0});
  image.SetPixelIndex(1, 0, 5);
  image.SetTransIndex(5);
  ASSERT_TRUE(image.IncreaseBpp(24));
  EXPECT_EQ(image.GetBpp(), 24);
  ASSERT_TRUE(image.AlphaIsValid());
  EXPECT_EQ(image.GetPixelColor(0, 0), (RgbQuad{10, 20, 30, 255}));
  EXPECT_EQ(image.GetPixelColor(1, 0), (RgbQuad{40, 50, 60, 0}));
  // An index means nothing without a palette, so the transparent entry's colour has to take its
  // place.
  EXPECT_EQ(image.GetTransColor(), (RgbQuad{40, 50, 60, 0}));

  CxImage opaque;  // no palette alpha: no alpha plane appears
  ASSERT_TRUE(opaque.Create(2, 1, 4));
  ASSERT_TRUE(opaque.IncreaseBpp(24));
  EXPECT_FALSE(opaque.AlphaIsValid());
}

TEST(DecreaseBpp, SixteenBitsAndHigherDepthsChangeNothing) {
  CxImage image = Gradient24(4, 3);
  const std::vector<uint8_t> before = Block(image);
  EXPECT_FALSE(image.DecreaseBpp(16, false, nullptr, 0));
  EXPECT_FALSE(image.DecreaseBpp(32, false, nullptr, 0));
  EXPECT_EQ(Block(image), before);

  CxImage small;
  ASSERT_TRUE(small.Create(2, 2, 4));
  // Going from 4 to 8 bits would be an increase, which this call refuses.
  EXPECT_FALSE(small.DecreaseBpp(8, false, nullptr, 0));
}

TEST(DecreaseBpp, FiveBitsGiveEightBitsWithThirtyTwoImportantColours) {
  std::array<RgbQuad, 256> palette{};
  for (uint32_t i = 0; i < 256; ++i) palette[i] = RgbQuad{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
  CxImage image = Gradient24(16, 8);
  ASSERT_TRUE(image.AlphaCreate());
  *image.AlphaGetPointer(3, 3) = 9;
  // An exact match for pixel (15, 7) sits beyond the important entries.
  const RgbQuad last = image.GetPixelColor(15, 7);
  // Pixel (15, 7) is blue 43, green 115, red 242. A search through all 256 entries would pick
  // entry 100 for it, and the check for indices below 32 would fail.
  palette[100] = RgbQuad{last.blue, last.green, last.red, 0};
  ASSERT_TRUE(image.DecreaseBpp(5, false, palette.data(), 32));
  // Five bits is no storage depth, so the pixels take 8, while 2^5 = 32 limits the colours in use.
  EXPECT_EQ(image.GetBpp(), 8);
  EXPECT_EQ(image.GetClrImportant(), 32u);
  // The whole palette is copied, including entries past the important ones that no pixel may use.
  EXPECT_EQ(image.GetPaletteColor(100), palette[100]);
  for (uint32_t y = 0; y < 8; ++y) {
    for (uint32_t x = 0; x < 16; ++x) EXPECT_LT(image.GetPixelIndex(x, y), 32) << x << "," << y;
  }
  EXPECT_EQ(*image.AlphaGetPointer(3, 3), 9);
}

TEST(DecreaseBpp, PaletteSizeFollowsTheActualBitCount) {
  struct Case {
    uint32_t bits, requested, bpp, important;
  };
  // Depths between the storable ones round up to 4 or 8. The important count is the requested one,
  // capped for 4 bits at 16 when 20 are asked for; 300 at 8 bits and 0 at 4 bits both leave it at
  // 0.
  const Case cases[] = {{1, 2, 1, 2}, {2, 4, 4, 4}, {3, 8, 4, 8}, {4, 20, 4, 16},
                        {7, 128, 8, 128}, {8, 256, 8, 256}, {8, 300, 8, 0}, {4, 0, 4, 0}};
  std::array<RgbQuad, 256> palette{};
  for (uint32_t i = 0; i < 256; ++i) palette[i] = RgbQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0};
  for (const Case& c : cases) {
    CxImage image = Gradient24(5, 5);
    ASSERT_TRUE(image.DecreaseBpp(c.bits, false, palette.data(), c.requested)) << c.bits;
    EXPECT_EQ(image.GetBpp(), c.bpp) << c.bits;
    EXPECT_EQ(image.GetClrImportant(), c.important) << c.bits << " bits, " << c.requested;
    // Checks the last entry the stored depth has room for: 3 bits are stored as 4, so entry 15
    // must be copied although only 8 are important.
    EXPECT_EQ(image.GetPaletteColor(static_cast<uint8_t>(image.GetNumColors() - 1)), palette[image.GetNumColors() - 1]);
  }
}

TEST(DecreaseBpp, OneBitWithoutPaletteIsBlackAndWhite) {
  CxImage image;
  ASSERT_TRUE(image.Create(3, 1, 24));
  image.SetPixelColor(0, 0, RgbQuad{200, 200, 200, 0});
  image.SetPixelColor(1, 0, RgbQuad{20, 30, 40, 0});
  // With no palette given, the call supplies black and white itself: the light grey of 200 goes to
  // entry 1, the dark colour to entry 0.
  ASSERT_TRUE(image.DecreaseBpp(1, false));
  EXPECT_EQ(image.GetPaletteColor(0), (RgbQuad{0, 0, 0, 0}));
  EXPECT_EQ(image.GetPaletteColor(1), (RgbQuad{255, 255, 255, 0}));
  EXPECT_EQ(image.GetPixelIndex(0, 0), 1);
  EXPECT_EQ(image.GetPixelIndex(1, 0), 0);
}

TEST(DecreaseBpp, SameDepthRules) {
  // Zero-filled, so every entry except 1 is black.
  std::array<RgbQuad, 256> palette{};
  palette[1] = RgbQuad{255, 255, 255, 0};
  CxImage image;
  ASSERT_TRUE(image.Create(2, 1, 8));
  image.SetPaletteColor(7, RgbQuad{250, 250, 250, 0});
  image.SetPixelIndex(1, 0, 7);
  const std::vector<uint8_t> before = Block(image);
  EXPECT_TRUE(image.DecreaseBpp(8, false, palette.data(), 0));  // no count: nothing to do
  image.SetClrImportant(16);
  EXPECT_TRUE(image.DecreaseBpp(8, false, palette.data(), 32));  // already fewer colours
  // The important count is part of the header that Block copies, so it must return to 0 before the
  // comparison.
  image.SetClrImportant(0);
  EXPECT_EQ(Block(image), before);
  // A count of 2 limits the choice to black and white, so the 250 grey at index 7 moves to entry
  // 1, the nearer one.
  ASSERT_TRUE(image.DecreaseBpp(8, false, palette.data(), 2));  // remapped to the new palette
  EXPECT_EQ(image.GetPixelIndex(1, 0), 1);
  EXPECT_EQ(image.GetPixelIndex(0, 0), 0);
  EXPECT_EQ(image.GetClrImportant(), 2u);
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "imaging/picture/CxImage.h"
#include "imaging/picture/RowBands.h"

namespace {

// A 24-bit picture whose every channel of pixel (x, y) is value(x, y).
template <typename Value>
CxImage Grey24(uint32_t width, uint32_t height, Value value) {
  CxImage image;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
  // stand in a function that returns a picture.
  EXPECT_TRUE(image.Create(width, height, 24));
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Narrowing keeps the low 8 bits, so a formula has to stay within 0 to 255; 30 * (x + 3 * y)
      // on 3 x 3 pixels, for example, ends at 240.
      const auto v = static_cast<uint8_t>(value(x, y));
      image.SetPixelColor(x, y, RgbQuad{v, v, v, 0});
    }
  }
  return image;
}

// One channel stands for the whole pixel, since Grey24 gives all three the same value.
uint8_t Blue(const CxImage& image, uint32_t x, uint32_t y) { return image.GetPixelColor(x, y).blue; }

TEST(Resample, ShrinkAveragesTwoByTwoBlocks) {
  CxImage image = Grey24(4, 4, [](uint32_t x, uint32_t y) { return 10 * x + 50 * y + (x * y) % 3; });
  const CxImage original = image;
  ASSERT_TRUE(image.Resample(2, 2));
  ASSERT_EQ(image.GetWidth(), 2u);
  ASSERT_EQ(image.GetHeight(), 2u);
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 2; ++x) {
      const uint32_t sum = Blue(original, 2 * x, 2 * y) + Blue(original, 2 * x + 1, 2 * y) +
                           Blue(original, 2 * x, 2 * y + 1) + Blue(original, 2 * x + 1, 2 * y + 1);
      // The average is truncated, not rounded: block (1, 0) holds 20, 30, 72 and 80, sum 202, and
      // must give 50 where rounding would give 51.
      EXPECT_EQ(Blue(image, x, y), sum * 1000 / 4000) << x << "," << y;
    }
  }
}

TEST(Resample, ShrinkSplitsStraddlingPixelsByArea) {
  // 3 x 3 to 2 x 2: the middle row and column are shared half and half, the centre
  // pixel a quarter to each destination pixel; each destination covers 2.25 pixels.
  CxImage image = Grey24(3, 3, [](uint32_t x, uint32_t y) { return 30 * (x + 3 * y); });
  ASSERT_TRUE(image.Resample(2, 2));
  EXPECT_EQ(Blue(image, 0, 0), 40);   // (0 + 500*30 + 500*90 + 250*120) / 2250
  EXPECT_EQ(Blue(image, 1, 0), 80);   // (500*30 + 1000*60 + 250*120 + 500*150) / 2250
  EXPECT_EQ(Blue(image, 0, 1), 160);  // (500*90 + 250*120 + 1000*180 + 500*210) / 2250
  EXPECT_EQ(Blue(image, 1, 1), 200);  // (250*120 + 500*150 + 500*210 + 1000*240) / 2250
}

TEST(Resample, ShrinkOfAUniformPictureStaysUniform) {
  // Truncated weights may lose one level, never more. Covers reused carry rows, a last column and a last row finished after the walk
  // (8 to 6 and 11 to 7 end short of the last split by rounding), and sums beyond
  // 32 bits (a 200 x 200 white block per destination pixel).
  struct Case {
    uint32_t width, height, newWidth, newHeight, level;
  };
  // With a full pixel weighing 1000, as in the sums of the test above, the white block adds up to
  // 255 * 40000 * 1000, about 10.2 thousand million; 32 bits end near 4.3 thousand million.
  const Case cases[] = {{3, 6, 2, 4, 100}, {8, 8, 6, 6, 77}, {11, 13, 7, 4, 200}, {400, 400, 2, 2, 255}};
  for (const Case& c : cases) {
    CxImage image = Grey24(c.width, c.height, [&](uint32_t, uint32_t) { return c.level; });
    ASSERT_TRUE(image.Resample(static_cast<int32_t>(c.newWidth), static_cast<int32_t>(c.newHeight)));
    for (uint32_t y = 0; y < c.newHeight; ++y) {
      for (uint32_t x = 0; x < c.newWidth; ++x) {
        const RgbQuad colour = image.GetPixelColor(x, y);
        // The levels must stay above 0: level is unsigned, so level - 1 would wrap.
        EXPECT_TRUE(colour.blue == c.level || colour.blue == c.level - 1)
            << int(colour.blue) << " from " << c.width << "x" << c.height << " -> " << c.newWidth << "x" << c.newHeight << " at " << x << "," << y;
      }
    }
  }
}

TEST(Resample, EnlargeInterpolatesFromTheBottomLeftPixel) {
  CxImage image = Grey24(3, 2, [](uint32_t x, uint32_t y) { return 11 + 40 * x + 100 * y; });
  ASSERT_TRUE(image.Resample(6, 4));
  EXPECT_EQ(Blue(image, 0, 0), 11);
  EXPECT_EQ(Blue(image, 1, 0), 31);  // halfway between 11 and 51
  EXPECT_EQ(Blue(image, 2, 0), 51);
  EXPECT_EQ(Blue(image, 4, 0), 91);  // last old column ...
  EXPECT_EQ(Blue(image, 5, 0), 91);  // ... repeated
  EXPECT_EQ(Blue(image, 1, 1), 81);  // (1-0.5)*((11+111)/2) + 0.5*((51+151)/2)
  // New row 3 falls at old row 1.5, beyond the last one, so row 1 repeats just as the last column
  // does: 11 + 100.
  EXPECT_EQ(Blue(image, 0, 3), 111);
}

TEST(Resample, OneDimensionShrinkSamplesInsteadOfAveraging) {
  CxImage image = Grey24(4, 4, [](uint32_t x, uint32_t) { return 20 + 60 * x; });
  ASSERT_TRUE(image.Resample(2, 4));
  EXPECT_EQ(Blue(image, 0, 0), 20);
  EXPECT_EQ(Blue(image, 1, 0), 140);  // old column 2, not the average 170 of columns 2 and 3
}

TEST(Resample, PalettePictureKeepsItsPaletteAndTakesNearestEntries) {
  CxImage image;
  ASSERT_TRUE(image.Create(2, 1, 8));
  image.SetPaletteColor(0, RgbQuad{0, 0, 0, 0});
  image.SetPaletteColor(1, RgbQuad{255, 255, 255, 0});
  image.SetPaletteColor(2, RgbQuad{120, 120, 120, 0});
  image.SetPaletteColor(3, RgbQuad{130, 130, 130, 0});
  image.SetClrImportant(4);
  image.SetPixelIndex(0, 0, 0);
  image.SetPixelIndex(1, 0, 1);
  // A DIB starts with a 40-byte header, followed here by 256 palette entries of 4 bytes. The bytes
  // are copied out and GetDIB is asked again after the resize, so the check holds even if the
  // picture moved to another buffer.
  const std::vector<uint8_t> palette(image.GetDIB() + 40, image.GetDIB() + 40 + 1024);
  ASSERT_TRUE(image.Resample(4, 1));
  EXPECT_EQ(image.GetBpp(), 8);
  EXPECT_EQ(std::vector<uint8_t>(image.GetDIB() + 40, image.GetDIB() + 40 + 1024), palette);
  EXPECT_EQ(image.GetPixelIndex(0, 0), 0);
  EXPECT_EQ(image.GetPixelIndex(1, 0), 3);  // 127 lies nearer 130 than 120
  EXPECT_EQ(image.GetPixelIndex(2, 0), 1);
  EXPECT_EQ(image.GetPixelIndex(3, 0), 1);
}

TEST(Resample, OneBitPictureShrinksThroughItsPalette) {
  CxImage image;
  ASSERT_TRUE(image.Create(9, 2, 1));
  image.SetPaletteColor(1, RgbQuad{255, 255, 255, 0});
  for (uint32_t x = 0; x < 9; x += 2) image.SetPixelIndex(x, 1, 1);
  ASSERT_TRUE(image.Resample(3, 1));
  EXPECT_EQ(image.GetBpp(), 1);
  EXPECT_EQ(image.GetPixelIndex(0, 0), 0);  // row 0 sampled (yScale 2)
  EXPECT_EQ(image.GetPixelIndex(2, 0), 0);
}

TEST(Resample, AlphaPlaneFollowsByNearestNeighbour) {
  CxImage image = Grey24(2, 2, [](uint32_t, uint32_t) { return 0; });
  ASSERT_TRUE(image.AlphaCreate());
  *image.AlphaGetPointer(1, 0) = 10;
  *image.AlphaGetPointer(0, 1) = 20;
  *image.AlphaGetPointer(1, 1) = 30;
  ASSERT_TRUE(image.Resample(4, 4));
  ASSERT_TRUE(image.AlphaIsValid());
  // New (1, 1) halves to old (0, 0), the one pixel not set above, so 255 is what AlphaCreate left
  // there. Blending the four neighbours would give about 78.
  EXPECT_EQ(*image.AlphaGetPointer(1, 1), 255);
  EXPECT_EQ(*image.AlphaGetPointer(2, 0), 10);
  EXPECT_EQ(*image.AlphaGetPointer(3, 3), 30);
  EXPECT_EQ(*image.AlphaGetPointer(0, 2), 20);
}

TEST(Resample, SameSizeAndEmptySizes) {
  CxImage image = Grey24(5, 3, [](uint32_t x, uint32_t y) { return x * 30 + y; });
  // A type set by hand shows whether the calls below keep the picture's other properties too.
  image.SetType(kImageTga);
  const std::vector<uint8_t> before(image.GetDIB(), image.GetDIB() + image.GetSize());
  EXPECT_TRUE(image.Resample(5, 3));
  const int32_t refused[][2] = {{0, 3}, {5, 0}, {0, 0}, {-5, 3}};
  for (const auto& size : refused) EXPECT_FALSE(image.Resample(size[0], size[1])) << size[0] << "x" << size[1];
  EXPECT_EQ(std::vector<uint8_t>(image.GetDIB(), image.GetDIB() + image.GetSize()), before);
  EXPECT_EQ(image.GetType(), kImageTga);

  CxImage empty;
  EXPECT_FALSE(empty.Resample(2, 2));
}

// The pixel bytes of every row, then the alpha plane's.
std::vector<uint8_t> PixelBytes(const CxImage& image) {
  std::vector<uint8_t> bytes;
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    const uint8_t* row = image.GetBits(y);
    bytes.insert(bytes.end(), row, row + 3 * static_cast<size_t>(image.GetWidth()));
  }
  if (image.AlphaIsValid()) {
    const uint8_t* alpha = image.AlphaGetPointer();
    bytes.insert(bytes.end(), alpha, alpha + static_cast<size_t>(image.GetWidth()) * image.GetHeight());
  }
  return bytes;
}

TEST(Resample, BandsGiveTheBytesOfOnePass) {
  // Area averages that end on a split and short of the last one, one destination row of
  // many source rows, bilinear growth and one-way shrinks, with and without alpha; bands
  // down to one row, which open on every split row, and uneven last bands.
  struct Case {
    uint32_t width, height, newWidth, newHeight;
    bool alpha;
  };
  const Case cases[] = {{37, 29, 11, 7, false},  {101, 67, 13, 50, true}, {8, 8, 6, 6, false},
                        {11, 13, 7, 4, false},   {64, 90, 5, 1, false},   {13, 9, 40, 31, true},
                        {50, 20, 17, 33, false}, {31, 47, 60, 12, true},  {400, 301, 97, 89, false}};
  for (const Case& c : cases) {
    // Levels that differ from every neighbour, so that a sum taken from a wrong row shows.
    CxImage source = Grey24(c.width, c.height, [](uint32_t x, uint32_t y) { return (x * 7919 + y * 104729) * 2654435761u >> 24; });
    if (c.alpha) {
      ASSERT_TRUE(source.AlphaCreate());
      for (uint32_t i = 0; i < c.width * c.height; ++i) source.AlphaGetPointer()[i] = static_cast<uint8_t>(i * 37);
    }
    CxImage onePass = source;
    ASSERT_TRUE(onePass.Resample(static_cast<int32_t>(c.newWidth), static_cast<int32_t>(c.newHeight)));
    for (const uint32_t bandRows : {1u, 2u, 3u, 5u}) {
      const imaging::ForcedRowBands bands(bandRows);
      CxImage banded = source;
      ASSERT_TRUE(banded.Resample(static_cast<int32_t>(c.newWidth), static_cast<int32_t>(c.newHeight)));
      EXPECT_EQ(PixelBytes(banded), PixelBytes(onePass)) << c.width << "x" << c.height << " -> " << c.newWidth << "x"
                                                         << c.newHeight << " in bands of " << bandRows;
    }
  }
}

}  // namespace

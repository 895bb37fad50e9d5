// Regions of a shape or an anchor, crops and canvases.
#include <gtest/gtest.h>

#include "LetterPictures.h"
#include "imaging/operations/Canvas.h"
#include "imaging/operations/Crop.h"
#include "imaging/picture/CxImage.h"

namespace {

using imaging::Anchor;
using imaging::PixelRegion;

TEST(Regions, RatioTakesTheLargestAreaAndTheAnchorPlacesIt) {
  const struct {
    uint32_t width, height, ratioWidth, ratioHeight;
    Anchor anchor;
    PixelRegion expected;
  } cases[] = {
      {3000, 2000, 1, 1, Anchor::Centre, {500, 0, 2000, 2000}},
      {3000, 2000, 16, 9, Anchor::Centre, {0, 156, 3000, 1688}},  // 1687.5 rounds up
      {3000, 2000, 9, 16, Anchor::West, {0, 0, 1125, 2000}},
      {3000, 2000, 9, 16, Anchor::East, {1875, 0, 1125, 2000}},
      {3000, 2000, 3, 2, Anchor::NorthEast, {0, 0, 3000, 2000}},  // already that shape
      {2000, 3000, 1, 1, Anchor::South, {0, 1000, 2000, 2000}},
      {2000, 3000, 1, 1, Anchor::North, {0, 0, 2000, 2000}},
      {2000, 3001, 1, 1, Anchor::Centre, {0, 500, 2000, 2000}},  // the odd pixel at the bottom
      {5, 1, 1, 1000, Anchor::Centre, {2, 0, 1, 1}},              // never thinner than a pixel
      {40, 30, 0, 9, Anchor::Centre, {0, 0, 40, 30}},              // no ratio: the whole picture
  };
  for (const auto& c : cases) {
    EXPECT_EQ(imaging::RegionOfRatio(c.width, c.height, c.ratioWidth, c.ratioHeight, c.anchor), c.expected)
        << c.width << "x" << c.height << " to " << c.ratioWidth << ":" << c.ratioHeight;
  }
  // Each of the nine anchors on 10 x 10 room around a region of 4 x 2.
  const struct {
    Anchor anchor;
    uint32_t left, top;
  } anchors[] = {{Anchor::NorthWest, 0, 0}, {Anchor::North, 3, 0},  {Anchor::NorthEast, 6, 0},
                 {Anchor::West, 0, 4},      {Anchor::Centre, 3, 4}, {Anchor::East, 6, 4},
                 {Anchor::SouthWest, 0, 8}, {Anchor::South, 3, 8},  {Anchor::SouthEast, 6, 8}};
  for (const auto& a : anchors) {
    EXPECT_EQ(imaging::AnchoredRegion(10, 10, 4, 2, a.anchor), (PixelRegion{a.left, a.top, 4, 2}));
  }
  EXPECT_EQ(imaging::AnchoredRegion(10, 10, 40, 2, Anchor::SouthEast), (PixelRegion{0, 8, 10, 2}));
}

// Letters of a 5 x 3 picture: "ABCDE/FGHIJ/KLMNO".
TEST(Crop, KeepsTheRegionAtEveryDepthWithAlphaAndFields) {
  const struct {
    PixelRegion region;
    const char* kept;
  } cases[] = {
      {{1, 1, 3, 2}, "GHI/LMN"},
      {{0, 0, 5, 3}, "ABCDE/FGHIJ/KLMNO"},
      {{4, 0, 1, 3}, "E/J/O"},
      {{3, 2, 9, 9}, "NO"},  // what lies outside is left out
  };
  for (uint32_t bpp : {4u, 8u, 24u}) {
    for (const auto& c : cases) {
      CxImage picture = Letters(bpp, 5, 3);
      ASSERT_TRUE(imaging::Crop(picture, c.region));
      EXPECT_EQ(AsLetters(picture), c.kept) << bpp;
      EXPECT_EQ(picture.GetXDPI(), 72);
      EXPECT_EQ(picture.GetYDPI(), 300);
      EXPECT_EQ(picture.GetType(), kImageJpg);
      if (bpp < 24) {
        EXPECT_EQ(picture.GetTransIndex(), 4);
        EXPECT_EQ(picture.GetPaletteColor(3), (RgbQuad{3, 6, 9, 12}));
      }
    }
  }
  // One bit a pixel (too few indices for letters): columns that cross byte boundaries.
  CxImage bits;
  ASSERT_TRUE(bits.Create(19, 2, 1));
  for (uint32_t x = 0; x < 19; ++x) bits.SetPixelIndex(x, 1, x % 3 == 0 ? 1 : 0);
  ASSERT_TRUE(imaging::Crop(bits, {7, 0, 11, 1}));
  ASSERT_EQ(bits.GetWidth(), 11u);
  for (uint32_t x = 0; x < 11; ++x) EXPECT_EQ(bits.GetPixelIndex(x, 0), (x + 7) % 3 == 0 ? 1 : 0) << x;
}

TEST(Crop, RefusesARegionOutsideThePicture) {
  for (const PixelRegion region : {PixelRegion{5, 0, 1, 1}, PixelRegion{0, 3, 1, 1}, PixelRegion{1, 1, 0, 1}}) {
    CxImage picture = Letters(24, 5, 3);
    EXPECT_FALSE(imaging::Crop(picture, region));
    EXPECT_EQ(AsLetters(picture), "ABCDE/FGHIJ/KLMNO");
  }
}

// Letters of a 3 x 2 picture: "ABC/DEF".
TEST(Canvas, CentresThePictureInTheColourOrTransparency) {
  const RgbQuad white{255, 255, 255, 0};
  {
    CxImage picture = Letters(24);
    picture.AlphaDelete();
    ASSERT_TRUE(imaging::PlaceOnCanvas(picture, 6, 4, white));
    EXPECT_FALSE(picture.AlphaIsValid());  // an opaque canvas needs no alpha
    ASSERT_EQ(picture.GetWidth(), 6u);
    ASSERT_EQ(picture.GetHeight(), 4u);
    EXPECT_EQ(picture.GetPixelColor(0, 0), (RgbQuad{255, 255, 255, 0}));
    EXPECT_EQ(picture.GetPixelColor(1, 2).blue, 1);  // "A" at column 1, row 1 from the top
    EXPECT_EQ(picture.GetPixelColor(5, 3), (RgbQuad{255, 255, 255, 0}));
  }
  {
    CxImage picture = Letters(24);
    ASSERT_TRUE(imaging::PlaceOnCanvas(picture, 6, 4, std::nullopt));
    EXPECT_EQ(AsLetters(picture), "~~~~~~/~ABC~~/~DEF~~/~~~~~~");
    EXPECT_EQ(picture.GetXDPI(), 72);
  }
  {
    // A palette picture keeps its palette when the colour is one of its entries, and its
    // transparent index paints a transparent canvas.
    CxImage picture = Letters(8);
    ASSERT_TRUE(imaging::PlaceOnCanvas(picture, 5, 2, RgbQuad{2, 4, 6, 0}));
    EXPECT_EQ(picture.GetBpp(), 8);
    EXPECT_EQ(picture.GetPixelIndex(0, 1), 2);
    EXPECT_EQ(picture.GetPixelIndex(4, 0), 2);
    EXPECT_EQ(picture.GetPixelIndex(1, 1), 1);
    CxImage transparent = Letters(4);
    ASSERT_TRUE(imaging::PlaceOnCanvas(transparent, 5, 2, std::nullopt));
    EXPECT_EQ(transparent.GetBpp(), 4);
    EXPECT_EQ(transparent.GetPixelIndex(0, 0), 4);
  }
  {
    // A colour the palette lacks: the picture becomes true colour.
    CxImage picture = Letters(8);
    ASSERT_TRUE(imaging::PlaceOnCanvas(picture, 5, 2, white));
    EXPECT_EQ(picture.GetBpp(), 24);
    EXPECT_EQ(picture.GetPixelColor(0, 0), (RgbQuad{255, 255, 255, 255}));
    EXPECT_EQ(picture.GetPixelColor(1, 1), (RgbQuad{1, 2, 3, 10}));
  }
}

TEST(Canvas, ASmallerCanvasCutsBothEnds) {
  CxImage picture = Letters(24, 5, 3);
  ASSERT_TRUE(imaging::PlaceOnCanvas(picture, 3, 1, std::nullopt));
  EXPECT_EQ(AsLetters(picture), "GHI");
  CxImage mixed = Letters(24, 5, 3);  // narrower and taller: cut left and right, room above and below
  ASSERT_TRUE(imaging::PlaceOnCanvas(mixed, 2, 5, std::nullopt));
  EXPECT_EQ(AsLetters(mixed), "~~/BC/GH/LM/~~");
  CxImage empty;
  EXPECT_FALSE(imaging::PlaceOnCanvas(empty, 2, 2, std::nullopt));
  EXPECT_FALSE(imaging::PlaceOnCanvas(picture, 0, 2, std::nullopt));
}

}  // namespace

#include "imaging/operations/Quantizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

#include "imaging/picture/CxImage.h"

namespace {

using Palette = std::array<RgbQuad, CQuantizer::kPaletteSize>;

RgbQuad Rgb(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 0) { return RgbQuad{blue, green, red, alpha}; }

// A 24-bit picture whose pixels are `colours` in memory order: bottom row first, each row
// from the left.
CxImage TrueColourPicture(uint32_t width, const std::vector<RgbQuad>& colours) {
  CxImage image;
  const auto height = static_cast<uint32_t>(colours.size() / width);
  EXPECT_TRUE(image.Create(width, height, 24));
  for (size_t i = 0; i < colours.size(); ++i) {
    image.SetPixelColor(static_cast<int64_t>(i % width), static_cast<int64_t>(i / width), colours[i]);
  }
  return image;
}

Palette Quantize(const CxImage& image, uint32_t bits, RgbQuad fill = RgbQuad{}) {
  CQuantizer quantizer(1u << bits, bits);
  EXPECT_TRUE(quantizer.AddPicture(image.GetDIB()));
  Palette table;
  table.fill(fill);
  quantizer.FillPalette(table);
  return table;
}

void ExpectPalette(const Palette& table, const std::vector<RgbQuad>& front, RgbQuad rest) {
  for (size_t i = 0; i < table.size(); ++i) {
    const RgbQuad expected = i < front.size() ? front[i] : rest;
    EXPECT_EQ(std::tie(table[i].red, table[i].green, table[i].blue, table[i].reserved),
              std::tie(expected.red, expected.green, expected.blue, expected.reserved))
        << "entry " << i;
  }
}

TEST(Quantizer, ThreeColoursComeInTreeOrderAndTheRestIsLeftAlone) {
  const RgbQuad red = Rgb(200, 10, 10), green = Rgb(10, 200, 10), blue = Rgb(10, 10, 200);
  // Three pixels a row: each row carries three bytes of padding.
  const CxImage image = TrueColourPicture(3, {red, green, blue, blue, green, blue});
  const RgbQuad untouched = Rgb(1, 2, 3, 4);
  // Child index is red * 4 + green * 2 + blue by the top bit: blue 1, green 2, red 4.
  ExpectPalette(Quantize(image, 4, untouched), {blue, green, red}, untouched);
  ExpectPalette(Quantize(image, 4), {blue, green, red}, RgbQuad{});
}

TEST(Quantizer, OneBitAveragesTheTwoHalvesOfTheLeavesByPixelCount) {
  // One bit per channel: leaves are the top bits, so at most eight and never merged.
  // Leaf colours are truncated averages first, then weighted by their pixel counts.
  const std::vector<RgbQuad> pixels = {
      Rgb(1, 1, 1),     Rgb(2, 2, 2),                                    // leaf 0: (1, 1, 1) x 2
      Rgb(0, 0, 128),                                                    // leaf 1: x 1
      Rgb(10, 200, 10), Rgb(10, 200, 10), Rgb(10, 200, 10), Rgb(10, 200, 10),  // leaf 2: x 4
      Rgb(200, 10, 10),                                                  // leaf 4: x 1
      Rgb(200, 200, 200), Rgb(200, 200, 200), Rgb(201, 201, 201),       // leaf 7: (200, ...) x 3
  };
  const CxImage image = TrueColourPicture(11, pixels);
  CQuantizer quantizer(2, 1);
  ASSERT_TRUE(quantizer.AddPicture(image.GetDIB()));
  EXPECT_EQ(quantizer.GetLeafCount(), 5u);
  Palette table{};
  quantizer.FillPalette(table);
  // Five leaves into two groups: leaves 0-1 and leaves 2-4 of the walk.
  ExpectPalette(table, {Rgb(2 / 3, 2 / 3, 130 / 3), Rgb(840 / 8, 1410 / 8, 650 / 8)}, RgbQuad{});
}

TEST(Quantizer, MergingTakesTheNewestNodeOfTheDeepestLevelSoRowOrderMatters) {
  // Eight colours differing in the fourth bit under (0, 0, 0), eight under (224, 224, 224),
  // and a seventeenth colour that overflows the 16 leaves of a 4-bit tree.
  std::vector<RgbQuad> low, high;
  for (uint8_t index = 0; index < 8; ++index) {
    const auto bit = [index](int channel) { return static_cast<uint8_t>((index >> channel) & 1 ? 16 : 0); };
    low.push_back(Rgb(bit(2), bit(1), bit(0)));
    high.push_back(Rgb(224 + bit(2), 224 + bit(1), 224 + bit(0)));
  }
  const RgbQuad last = Rgb(128, 0, 0);
  const std::vector<RgbQuad> lastRow(8, last);
  const auto picture = [&](const std::vector<RgbQuad>& bottom, const std::vector<RgbQuad>& middle) {
    std::vector<RgbQuad> pixels = bottom;
    pixels.insert(pixels.end(), middle.begin(), middle.end());
    pixels.insert(pixels.end(), lastRow.begin(), lastRow.end());
    return TrueColourPicture(8, pixels);
  };

  // The newest inner node of level 3 is the one of the last colour (one child, so no leaf
  // goes); the next newest is the group inserted second, which folds into its average.
  std::vector<RgbQuad> lowFirst = low;
  lowFirst.push_back(last);
  lowFirst.push_back(Rgb(232, 232, 232));
  ExpectPalette(Quantize(picture(low, high), 4), lowFirst, RgbQuad{});

  std::vector<RgbQuad> highFirst = {Rgb(8, 8, 8), last};
  highFirst.insert(highFirst.end(), high.begin(), high.end());
  ExpectPalette(Quantize(picture(high, low), 4), highFirst, RgbQuad{});
}

TEST(Quantizer, ReadsPaletteIndicesOfEveryDepth) {
  struct Case {
    uint32_t bits;
    std::vector<std::tuple<int, int, uint8_t>> pixels;  // x, y, index; all others index 0
  };
  // Width 11 leaves padding at the end of each row and splits bytes at every depth.
  const Case cases[] = {
      {1, {{9, 1, 1}}},
      {4, {{1, 0, 3}, {2, 0, 9}, {10, 1, 15}}},
      {8, {{0, 0, 200}, {5, 1, 7}, {10, 1, 255}}},
  };
  for (const Case& c : cases) {
    CxImage image;
    ASSERT_TRUE(image.Create(11, 2, c.bits));
    const uint32_t entries = image.GetNumColors();
    // Ascending greys walk the tree in index order; the reserved byte travels as alpha.
    for (uint32_t i = 0; i < entries; ++i) {
      const auto level = static_cast<uint8_t>(i * 255 / (entries - 1));
      image.SetPaletteColor(static_cast<uint8_t>(i), Rgb(level, level, level, static_cast<uint8_t>(255 - i)));
    }
    std::set<uint8_t> used = {0};
    for (const auto& [x, y, index] : c.pixels) {
      image.SetPixelIndex(x, y, index);
      used.insert(index);
    }
    std::vector<RgbQuad> expected;
    for (uint8_t index : used) expected.push_back(image.GetPaletteColor(index));
    SCOPED_TRACE(c.bits);
    ExpectPalette(Quantize(image, 8), expected, RgbQuad{});
  }
}

TEST(Quantizer, EightBitsKeepEveryColourOfAPictureWithFewerThan256) {
  std::vector<RgbQuad> pixels;
  std::set<std::tuple<int, int, int>> colours;
  for (int i = 0; i < 400; ++i) {
    const int n = i % 200;  // each colour twice
    pixels.push_back(Rgb(static_cast<uint8_t>(n * 37), static_cast<uint8_t>(n * 91), static_cast<uint8_t>(n)));
    colours.insert({pixels.back().red, pixels.back().green, pixels.back().blue});
  }
  const Palette table = Quantize(TrueColourPicture(20, pixels), 8);
  std::set<std::tuple<int, int, int>> found;
  for (size_t i = 0; i < colours.size(); ++i) {
    found.insert({table[i].red, table[i].green, table[i].blue});
    EXPECT_EQ(table[i].reserved, 0);
  }
  EXPECT_EQ(found, colours);
  for (size_t i = colours.size(); i < table.size(); ++i) EXPECT_EQ(table[i], RgbQuad{}) << i;
}

TEST(Quantizer, PhotoLikePictureStaysWithin256OpaqueLeaves) {
  CxImage image;
  ASSERT_TRUE(image.Create(97, 61, 24));
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    uint8_t* pixel = image.GetBits(y);
    for (uint32_t x = 0; x < image.GetWidth(); ++x, pixel += 3) {
      pixel[0] = static_cast<uint8_t>(x * 2 + y);
      pixel[1] = static_cast<uint8_t>(x * y);
      pixel[2] = static_cast<uint8_t>(y * 4 - x);
    }
  }
  CQuantizer quantizer(256, 8);
  ASSERT_TRUE(quantizer.AddPicture(image.GetDIB()));
  EXPECT_LE(quantizer.GetLeafCount(), 256u);
  EXPECT_GT(quantizer.GetLeafCount(), 16u);
  Palette table{};
  quantizer.FillPalette(table);
  EXPECT_TRUE(std::none_of(table.begin(), table.end(), [](const RgbQuad& entry) { return entry.reserved != 0; }));
}

TEST(Quantizer, NoiseStaysWithinTheLeafLimitOfEveryDepth) {
  CxImage image;
  ASSERT_TRUE(image.Create(128, 96, 24));
  uint32_t seed = 12345;
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    uint8_t* row = image.GetBits(y);
    for (uint32_t i = 0; i < image.GetWidth() * 3; ++i) {
      seed = seed * 1664525 + 1013904223;
      row[i] = static_cast<uint8_t>(seed >> 24);
    }
  }
  for (uint32_t bits = 1; bits <= 8; ++bits) {
    CQuantizer quantizer(1u << bits, bits);
    ASSERT_TRUE(quantizer.AddPicture(image.GetDIB()));
    EXPECT_LE(quantizer.GetLeafCount(), std::max(1u << bits, 16u)) << bits;
  }
}

TEST(Quantizer, ManyPixelsOfOneColourDoNotWrapTheSums) {
  // 17.2 million white pixels (255 times that passes 2^32), one black and one red.
  CxImage image;
  ASSERT_TRUE(image.Create(4200, 4100, 4));
  image.SetPaletteColor(4, Rgb(200, 0, 0));
  image.SetPaletteColor(7, Rgb(255, 255, 255));
  for (uint32_t y = 0; y < image.GetHeight(); ++y) std::memset(image.GetBits(y), 0x77, image.GetEffWidth());
  image.SetPixelIndex(0, 0, 0);
  image.SetPixelIndex(1, 0, 4);
  ExpectPalette(Quantize(image, 8), {Rgb(0, 0, 0), Rgb(200, 0, 0), Rgb(255, 255, 255)}, RgbQuad{});
  // Into two colours: black alone, then red averaged into the white by pixel count.
  ExpectPalette(Quantize(image, 1), {Rgb(0, 0, 0), Rgb(254, 254, 254)}, RgbQuad{});
}

TEST(Quantizer, OtherBitCountsAddNothing) {
  // A 2 x 1 picture of 16 bits per pixel: header, no palette, one 4-byte row.
  uint8_t block[44] = {};
  block[0] = 40;
  block[4] = 2;
  block[8] = 1;
  block[12] = 1;
  block[14] = 16;
  std::memset(block + 40, 0x7F, 4);
  CQuantizer quantizer(16, 4);
  EXPECT_FALSE(quantizer.AddPicture(block));
  EXPECT_FALSE(quantizer.AddPicture(nullptr));
  EXPECT_EQ(quantizer.GetLeafCount(), 0u);
  Palette table{};
  quantizer.FillPalette(table);
  ExpectPalette(table, {}, RgbQuad{});
}

}  // namespace

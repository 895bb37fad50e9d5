// The remembered answers of the nearest-entry search match a full search.
#include <gtest/gtest.h>

#include <random>

#include "imaging/picture/CxImage.h"

namespace {

// Reference answer by brute force over the first `searched` entries. The strict comparison keeps
// the lowest index on a tie, and the fast search has to break ties the same way. The largest
// distance, 3 * 255 * 255 = 195075, stays below the starting 200000, so entry 0 always replaces
// it.
uint8_t FullSearch(const CxImage& image, RgbQuad colour, uint32_t searched) {
  int32_t best = 200000;
  uint8_t bestIndex = 0;
  for (uint32_t i = 0; i < searched; ++i) {
    const RgbQuad entry = image.GetPaletteColor(static_cast<uint8_t>(i));
    const int32_t distance = (entry.blue - colour.blue) * (entry.blue - colour.blue) +
                             (entry.green - colour.green) * (entry.green - colour.green) +
                             (entry.red - colour.red) * (entry.red - colour.red);
    if (distance < best) {
      best = distance;
      bestIndex = static_cast<uint8_t>(i);
    }
  }
  return bestIndex;
}

TEST(NearestColour, AgreesWithAFullSearchAcrossPaletteChanges) {
  std::mt19937 random(7);
  auto byte = [&] { return static_cast<uint8_t>(random() & 0xFF); };
  // One picture serves all rounds, so answers remembered under an earlier palette would show up as
  // mismatches.
  CxImage image;
  ASSERT_TRUE(image.Create(1, 1, 8));
  for (uint32_t round = 0; round < 6; ++round) {
    // Few distinct levels make many ties and repeated colours.
    for (uint32_t i = 0; i < 256; ++i) {
      image.SetPaletteColor(static_cast<uint8_t>(i), RgbQuad{uint8_t(byte() & 0xE0), uint8_t(byte() & 0xC0), uint8_t(byte() & 0xE0), 0});
    }
    // Rounds 0 and 3 pass 0, which means all 256 entries; the others limit the search to 1 to 256.
    const uint32_t important = round % 3 == 0 ? 0 : 1 + random() % 256;
    image.SetClrImportant(important);
    for (uint32_t i = 0; i < 20000; ++i) {
      const RgbQuad colour{byte(), byte(), byte(), 0};
      ASSERT_EQ(image.GetNearestIndex(colour), FullSearch(image, colour, important == 0 ? 256 : important))
          << "round " << round;
    }
  }
}

}  // namespace

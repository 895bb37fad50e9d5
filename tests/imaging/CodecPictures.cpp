/*
 * Builds palette pictures with patterned or noisy indices on top of codectest, and turns its
 * comparisons into googletest results that say what differed.
 */
#include "CodecPictures.h"

#include <vector>

namespace codec_test {

CxImage PalettePicture(uint32_t width, uint32_t height, uint32_t bits) {
  const uint32_t colours = 1u << bits;
  std::vector<RgbQuad> palette;
  for (uint32_t i = 0; i < colours; ++i) {
    // Green falls by one per entry, so no two entries match even where blue and red wrap; entry 3
    // is blue 24, green 252, red 17.
    palette.push_back(RgbQuad{static_cast<uint8_t>(i * 7 + 3), static_cast<uint8_t>(255 - i),
                              static_cast<uint8_t>(i * 91 % 256), 0});
  }
  return codectest::PalettePicture(width, height, bits, palette, colours);
}

CxImage NoisyPalettePicture(uint32_t width, uint32_t height, uint32_t bits) {
  CxImage image = PalettePicture(width, height, bits);
  uint32_t state = 2463534242u;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // The xorshift state must start non-zero, or it would stay 0. The fixed start value gives
      // the same noise on every run.
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      image.SetPixelIndex(x, y, static_cast<uint8_t>((state >> 24) & ((1u << bits) - 1)));
    }
  }
  return image;
}

::testing::AssertionResult SameColours(const CxImage& expected, const CxImage& actual) {
  // Channels differ by 255 at most, so 256 can only mean the pictures could not be compared.
  const int difference = codectest::MaxColourDifference(expected, actual);
  if (difference == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "colours differ by up to " << difference << " (256: sizes differ, "
                                       << actual.GetWidth() << " x " << actual.GetHeight() << ")";
}

::testing::AssertionResult SamePaletteAndIndices(const CxImage& expected, const CxImage& actual) {
  for (uint32_t i = 0; i < expected.GetNumColors(); ++i) {
    if (!(expected.GetPaletteColor(static_cast<uint8_t>(i)) == actual.GetPaletteColor(static_cast<uint8_t>(i)))) {
      return ::testing::AssertionFailure() << "palette entry " << i << " differs";
    }
  }
  // SameIndices also checks size and bit depth, so a mismatch there is reported as differing
  // indices.
  if (!codectest::SameIndices(expected, actual)) return ::testing::AssertionFailure() << "indices differ";
  return ::testing::AssertionSuccess();
}

}  // namespace codec_test

#include "CodecPictures.h"

#include <vector>

namespace codec_test {

CxImage PalettePicture(uint32_t width, uint32_t height, uint32_t bits) {
  const uint32_t colours = 1u << bits;
  std::vector<RgbQuad> palette;
  for (uint32_t i = 0; i < colours; ++i) {
    palette.push_back(RgbQuad{static_cast<uint8_t>(i * 7 + 3), static_cast<uint8_t>(255 - i),
                              static_cast<uint8_t>(i * 91 % 256), 0});
  }
  return codectest::PalettePicture(width, height, bits, palette, colours);
}

::testing::AssertionResult SameColours(const CxImage& expected, const CxImage& actual) {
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
  if (!codectest::SameIndices(expected, actual)) return ::testing::AssertionFailure() << "indices differ";
  return ::testing::AssertionSuccess();
}

}  // namespace codec_test

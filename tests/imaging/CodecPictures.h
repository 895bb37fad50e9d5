#pragma once
// Pictures and comparisons for the tests of our own codecs, on top of the shared codec
// test support.
#include <cstdint>

#include <gtest/gtest.h>

#include "CodecTestSupport.h"

namespace codec_test {

// A palette picture of 1, 4 or 8 bits that uses every entry, each a distinct colour.
CxImage PalettePicture(uint32_t width, uint32_t height, uint32_t bits);
// The same palette with indices that follow no pattern: LZW tables fill up and restart.
CxImage NoisyPalettePicture(uint32_t width, uint32_t height, uint32_t bits);

// Same size and every pixel's colour (blue, green, red).
::testing::AssertionResult SameColours(const CxImage& expected, const CxImage& actual);
// Same bit depth, palette and indices.
::testing::AssertionResult SamePaletteAndIndices(const CxImage& expected, const CxImage& actual);

}  // namespace codec_test

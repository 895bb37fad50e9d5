#pragma once
// Pictures with recognisable pixels for the codec tests, and comparisons between them.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "imaging/CxImage.h"
#include "imaging/codecs/Codecs.h"

namespace codec_test {

// A palette picture of 1, 4 or 8 bits: distinct colours in every entry, indices in a
// pattern that uses all of them.
CxImage PalettePicture(uint32_t width, uint32_t height, uint32_t bits);
// An 8-bit picture with the identity grey ramp.
CxImage GreyPicture(uint32_t width, uint32_t height);
// A 24-bit picture of many colours (more than fit into any palette).
CxImage TrueColourPicture(uint32_t width, uint32_t height);

// Every pixel's colour (blue, green, red) is the same; sizes match.
::testing::AssertionResult SameColours(const CxImage& expected, const CxImage& actual);
// Same bit depth, palette and indices.
::testing::AssertionResult SamePaletteAndIndices(const CxImage& expected, const CxImage& actual);

// Encodes with `encode`, failing the test when it refuses.
codecs::OutputBytes Encoded(const CxImage& image,
                            bool (*encode)(const CxImage&, codecs::OutputBytes&, std::string&));

}  // namespace codec_test

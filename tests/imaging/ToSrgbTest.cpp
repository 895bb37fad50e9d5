#include "imaging/colour/ToSrgb.h"

#include <gtest/gtest.h>

#include <vector>

#include "CodecTestSupport.h"
#include "imaging/picture/RowBands.h"
#include "TestData.h"
#include "TestProfiles.h"

namespace {

using testprofiles::AdobeLike;
using testprofiles::LinearGrey;
using testprofiles::LinearRgb;

// Strong colours, neutral greys and the ends of the scale.
const RgbQuad kColours[] = {{16, 32, 192, 0},  {240, 192, 16, 0}, {0, 255, 0, 0},     {128, 128, 128, 0},
                            {0, 0, 0, 0},      {255, 255, 255, 0}, {90, 200, 30, 0},  {200, 20, 220, 0}};
constexpr uint32_t kColourCount = sizeof kColours / sizeof kColours[0];

CxImage ColourPicture(uint32_t bpp) {
  CxImage picture;
  EXPECT_TRUE(picture.Create(kColourCount, 3, bpp));
  if (bpp == 8) picture.SetPalette(kColours, kColourCount);
  for (uint32_t y = 0; y < 3; ++y) {
    for (uint32_t x = 0; x < kColourCount; ++x) picture.SetPixelColor(x, y, kColours[x]);
  }
  return picture;
}

CxImage GreyRamp() {
  CxImage picture;
  EXPECT_TRUE(picture.Create(256, 1, 8));
  picture.SetGrayPalette();
  for (uint32_t x = 0; x < 256; ++x) picture.SetPixelIndex(x, 0, static_cast<uint8_t>(x));
  return picture;
}

CxImage WithProfile(CxImage picture, std::vector<uint8_t> profile) {
  picture.SetIccProfile(std::move(profile));
  return picture;
}

std::vector<RgbQuad> Colours(const CxImage& picture) {
  std::vector<RgbQuad> colours;
  for (uint32_t y = 0; y < picture.GetHeight(); ++y) {
    for (uint32_t x = 0; x < picture.GetWidth(); ++x) colours.push_back(picture.GetPixelColor(x, y));
  }
  return colours;
}

TEST(ToSrgb, LeavesPixelsThatAreSrgbOrThatTheProfileDoesNotDescribe) {
  struct Case {
    const char* label;
    CxImage picture;
  };
  const Case cases[] = {
      {"no profile", ColourPicture(24)},
      {"sRGB profile, colour", WithProfile(ColourPicture(24), testprofiles::Srgb())},
      {"sRGB profile, palette", WithProfile(ColourPicture(8), testprofiles::Srgb())},
      {"grey profile on colour pixels", WithProfile(ColourPicture(24), LinearGrey())},
      {"damaged profile", WithProfile(ColourPicture(24), std::vector<uint8_t>(200, 7))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CxImage converted = c.picture;
    imaging::ConvertToSrgb(converted);
    EXPECT_TRUE(converted.GetIccProfile().empty());
    EXPECT_TRUE(Colours(converted) == Colours(c.picture));
  }
}

TEST(ToSrgb, BandsGiveTheColoursOfOnePass) {
  const CxImage picture = WithProfile(codectest::Noise24(37, 23), AdobeLike());
  CxImage onePass = picture;
  imaging::ConvertToSrgb(onePass);
  ASSERT_FALSE(Colours(onePass) == Colours(picture));
  for (const uint32_t bandRows : {1u, 4u}) {
    const imaging::ForcedRowBands bands(bandRows);
    CxImage banded = picture;
    imaging::ConvertToSrgb(banded);
    EXPECT_TRUE(Colours(banded) == Colours(onePass)) << "bands of " << bandRows;
  }
}

TEST(ToSrgb, PalettePicturesGetTheColoursOfConvertedPixels) {
  CxImage truecolour = WithProfile(ColourPicture(24), AdobeLike());
  CxImage palette = WithProfile(ColourPicture(8), AdobeLike());
  const std::vector<RgbQuad> before = Colours(truecolour);
  imaging::ConvertToSrgb(truecolour);
  imaging::ConvertToSrgb(palette);
  EXPECT_TRUE(palette.GetIccProfile().empty());
  EXPECT_TRUE(Colours(palette) == Colours(truecolour));
  // A strong colour of the wide gamut needs stronger numbers in sRGB; greys stay grey,
  // black and white stay where they are.
  const std::vector<RgbQuad> after = Colours(truecolour);
  EXPECT_GT(after[0].red, before[0].red + 20);
  EXPECT_LT(after[0].blue, before[0].blue);
  EXPECT_TRUE(after[3].red == after[3].green && after[3].green == after[3].blue);
  EXPECT_EQ(after[4], before[4]);
  EXPECT_EQ(after[5], before[5]);
}

TEST(ToSrgb, GreyPicturesStayGreyAndTheAlphaPlaneStays) {
  CxImage grey = WithProfile(GreyRamp(), LinearGrey());
  imaging::ConvertToSrgb(grey);
  EXPECT_TRUE(grey.IsGrayScale());
  EXPECT_EQ(grey.GetPixelIndex(0, 0), 0);
  EXPECT_NEAR(grey.GetPixelIndex(128, 0), 188, 1);  // half the light in sRGB's encoding
  EXPECT_NEAR(grey.GetPixelIndex(1, 0), 13, 1);     // where sRGB's curve is steepest
  EXPECT_EQ(grey.GetPixelIndex(255, 0), 255);
  // Transparency tied to an index keeps its pixels: the palette's levels change instead.
  CxImage transparent = WithProfile(GreyRamp(), LinearGrey());
  transparent.SetTransIndex(128);
  imaging::ConvertToSrgb(transparent);
  EXPECT_EQ(transparent.GetPixelIndex(128, 0), 128);
  EXPECT_NEAR(transparent.GetPaletteColor(128).green, 188, 1);

  CxImage withAlpha = WithProfile(ColourPicture(24), AdobeLike());
  ASSERT_TRUE(withAlpha.AlphaCreate());
  for (uint32_t x = 0; x < kColourCount; ++x) *withAlpha.AlphaGetPointer(x, 1) = static_cast<uint8_t>(x * 30);
  const std::vector<uint8_t> alpha(withAlpha.AlphaGetPointer(), withAlpha.AlphaGetPointer() + kColourCount * 3);
  imaging::ConvertToSrgb(withAlpha);
  EXPECT_TRUE(std::equal(alpha.begin(), alpha.end(), withAlpha.AlphaGetPointer()));
}

CxImage Truecolour(CxImage picture) {
  EXPECT_TRUE(picture.IncreaseBpp(24));
  return picture;
}

// Grey pixels stay grey under whichever profile describes them: under an RGB profile each
// level takes the one its colour of equal red, green and blue gets, 24-bit grey pixels
// under a grey profile the levels the grey ramp takes.
TEST(ToSrgb, GreyPixelsStayGreyWithTheLevelsOfTheirColour) {
  CxImage colours = WithProfile(Truecolour(GreyRamp()), LinearRgb());  // converted as colours
  imaging::ConvertToSrgb(colours);
  CxImage greyRamp = WithProfile(GreyRamp(), LinearGrey());
  imaging::ConvertToSrgb(greyRamp);
  struct Case {
    const char* label;
    CxImage picture;
    const CxImage& expected;
    bool rampKept;  // else the palette takes the new levels
  };
  CxImage transparent = WithProfile(GreyRamp(), LinearRgb());
  transparent.SetTransIndex(100);
  const Case cases[] = {
      {"grey ramp, RGB profile", WithProfile(GreyRamp(), LinearRgb()), colours, true},
      {"grey ramp with a transparent index, RGB profile", transparent, colours, false},
      {"24-bit grey pixels, grey profile", WithProfile(Truecolour(GreyRamp()), LinearGrey()), greyRamp, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CxImage converted = c.picture;
    imaging::ConvertToSrgb(converted);
    EXPECT_TRUE(converted.GetIccProfile().empty());
    EXPECT_EQ(converted.GetBpp(), c.picture.GetBpp());
    EXPECT_EQ(converted.IsGrayScale(), c.rampKept);
    for (const RgbQuad colour : Colours(converted)) {
      EXPECT_TRUE(colour.red == colour.green && colour.green == colour.blue);
    }
    EXPECT_LE(codectest::MaxColourDifference(converted, c.expected), 1);
    EXPECT_NEAR(converted.GetPixelColor(128, 0).green, 188, 1);  // half the light in sRGB's encoding
    if (!c.rampKept && c.picture.GetBpp() == 8) {
      EXPECT_EQ(converted.GetPixelIndex(100, 0), 100);
    }
  }
}

// AVIF and HEIF files may state Display P3 by code numbers instead of a profile: the
// picture then converts as the same picture with a Display P3 profile does.
TEST(ToSrgb, ColoursStatedByCodeNumbersConvertLikeTheirProfile) {
  CxImage withProfile;
  CxImage withCodes;
  CxImage srgbCodes;
  ASSERT_TRUE(withProfile.Load(TestDataFile(L"imaging/photo.avif"))) << withProfile.GetLastError();
  ASSERT_TRUE(withCodes.Load(TestDataFile(L"imaging/photo-nclx-p3.avif"))) << withCodes.GetLastError();
  ASSERT_TRUE(srgbCodes.Load(TestDataFile(L"imaging/photo-nclx-srgb.avif"))) << srgbCodes.GetLastError();
  EXPECT_FALSE(withCodes.GetIccProfile().empty());
  EXPECT_TRUE(srgbCodes.GetIccProfile().empty());  // sRGB needs no profile
  ASSERT_TRUE(Colours(withCodes) == Colours(withProfile));  // one picture, stated two ways

  imaging::ConvertToSrgb(withProfile);
  imaging::ConvertToSrgb(withCodes);
  // The Display P3 profile's curve is a table of 182 points; the exact curve of the
  // codes parts from it by up to 3 levels in the darkest values.
  EXPECT_LE(codectest::MaxColourDifference(withCodes, withProfile), 3);

}

}  // namespace

#include "imaging/colour/ToSrgb.h"
#include "imaging/colour/TransformCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>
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

std::vector<uint8_t> DisplayP3() {
  const codecs::OutputBytes bytes = codectest::ReadBytes(codectest::DataFile(L"display-p3.icc"));
  return {bytes.begin(), bytes.end()};
}

struct ProfiledPicture {
  const char* label;
  CxImage picture;
};

// Pictures under the kinds of profile a folder holds, two of them sharing profile bytes
// but converted through transforms of other pixel formats (colours, and grey levels of
// an RGB profile), two sharing a transform (truecolour and palette under one profile).
std::vector<ProfiledPicture> ProfiledPictures() {
  std::vector<ProfiledPicture> pictures;
  pictures.push_back({"Display P3, colour", WithProfile(codectest::Noise24(37, 23), DisplayP3())});
  pictures.push_back({"Adobe-like, colour", WithProfile(codectest::Noise24(19, 11), AdobeLike())});
  pictures.push_back({"Adobe-like, palette", WithProfile(ColourPicture(8), AdobeLike())});
  pictures.push_back({"linear RGB, colour", WithProfile(ColourPicture(24), LinearRgb())});
  pictures.push_back({"linear RGB, grey ramp", WithProfile(GreyRamp(), LinearRgb())});
  pictures.push_back({"linear grey, grey ramp", WithProfile(GreyRamp(), LinearGrey())});
  pictures.push_back({"linear grey, 24-bit grey", WithProfile(Truecolour(GreyRamp()), LinearGrey())});
  return pictures;
}

// Each picture converted through a transform built for it alone.
std::vector<CxImage> ConvertedAlone(const std::vector<ProfiledPicture>& pictures) {
  std::vector<CxImage> converted;
  for (const ProfiledPicture& p : pictures) {
    imaging::TransformCache fresh(1);
    converted.push_back(p.picture);
    imaging::ConvertToSrgb(converted.back(), fresh);
  }
  return converted;
}

// Transforms found again give the pixels of freshly built ones, whether the cache holds
// every profile of the run or drops them before they come round again.
TEST(ToSrgb, KeptTransformsGiveThePixelsOfFreshOnes) {
  const std::vector<ProfiledPicture> pictures = ProfiledPictures();
  const std::vector<CxImage> alone = ConvertedAlone(pictures);
  const struct {
    size_t capacity;
    uint64_t built;  // over two rounds
  } cases[] = {{8, 5}, {2, 10}};
  for (const auto& c : cases) {
    imaging::TransformCache cache(c.capacity);
    for (int round = 0; round < 2; ++round) {
      for (size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(std::string(pictures[i].label) + ", a cache of " + std::to_string(c.capacity));
        CxImage converted = pictures[i].picture;
        imaging::ConvertToSrgb(converted, cache);
        EXPECT_TRUE(Colours(converted) == Colours(alone[i]));
        EXPECT_EQ(converted.IsGrayScale(), alone[i].IsGrayScale());
      }
    }
    EXPECT_EQ(cache.Built(), c.built) << "a cache of " << c.capacity;
  }
}

// Files converted at once share the program's transforms and convert each in row bands
// on threads of their own.
TEST(ToSrgb, ThreadsConvertThroughSharedTransformsAtOnce) {
  const std::vector<ProfiledPicture> pictures = ProfiledPictures();
  const std::vector<CxImage> alone = ConvertedAlone(pictures);
  const imaging::ForcedRowBands bands(2);
  std::vector<std::thread> threads;
  std::vector<int> mismatches(2, 0);
  for (size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        for (size_t i = 0; i < pictures.size(); ++i) {
          CxImage converted = pictures[i].picture;
          imaging::ConvertToSrgb(converted);
          if (!(Colours(converted) == Colours(alone[i]))) ++mismatches[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(2, 0));
}

// A second file of the same profile converts through the transform the first one built.
TEST(ToSrgb, ASecondFileOfTheSameProfileBuildsNoTransform) {
  CxImage first;
  ASSERT_TRUE(first.Load(codectest::DataFile(L"metadata/phone.jpg"))) << first.GetLastError();
  ASSERT_FALSE(first.GetIccProfile().empty());
  const CxImage second = WithProfile(codectest::Noise24(40, 30), first.GetIccProfile());
  imaging::ConvertToSrgb(first);
  const uint64_t built = imaging::SrgbTransformsBuilt();
  CxImage converted = second;
  imaging::ConvertToSrgb(converted);
  EXPECT_EQ(imaging::SrgbTransformsBuilt(), built);
  EXPECT_FALSE(Colours(converted) == Colours(second));  // the phone's profile is Display P3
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

// The profile made for the codes is the same in every run, whatever the clock says, so
// that outputs that carry it are too.
TEST(ToSrgb, ProfileOfCodeNumbersIsTheSameBytesAtAnotherTime) {
  CxImage first;
  ASSERT_TRUE(first.Load(TestDataFile(L"imaging/photo-nclx-p3.avif"))) << first.GetLastError();
  const std::time_t loaded = std::time(nullptr);
  while (std::time(nullptr) == loaded) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  CxImage second;
  ASSERT_TRUE(second.Load(TestDataFile(L"imaging/photo-nclx-p3.avif"))) << second.GetLastError();
  ASSERT_FALSE(first.GetIccProfile().empty());
  EXPECT_EQ(first.GetIccProfile(), second.GetIccProfile());
}

}  // namespace

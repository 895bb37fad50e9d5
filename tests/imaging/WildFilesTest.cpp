// Rare layouts other readers open (tests/data/imaging/wild, make-files.sh): each loads
// with the pixels Pillow or ImageMagick sees in it, and a file that only looks like a
// WBMP is not taken for a picture.
#include <gtest/gtest.h>

#include <string>

#include "CodecTestSupport.h"
#include "imaging/picture/CxImage.h"
#include "imaging/formats/ImageFormats.h"

namespace {

struct WildFile {
  const wchar_t* name;
  uint32_t type;
  uint16_t bpp;
  bool alpha;
  // ImageMagick scales odd depths to 8 bits through 16, rounding twice; CMYK becomes RGB
  // by a formula of each reader's own.
  int tolerance;
};

constexpr WildFile kWildFiles[] = {
    {L"grey-alpha.tga", kImageTga, 8, true, 0},
    {L"grey-alpha-top.tga", kImageTga, 8, true, 0},
    {L"grey-alpha-rle.tga", kImageTga, 8, true, 0},
    {L"grey-alpha-right.tga", kImageTga, 8, true, 0},
    {L"code-size-9.gif", kImageGif, 4, false, 0},
    {L"code-size-10.gif", kImageGif, 4, false, 0},
    {L"code-size-11.gif", kImageGif, 4, false, 0},
    {L"grey-12.tif", kImageTif, 8, false, 1},
    {L"grey-6.tif", kImageTif, 8, false, 1},
    {L"grey-float.tif", kImageTif, 8, false, 1},
    {L"rgb-10-planes.tif", kImageTif, 24, false, 1},
    {L"rgba-12-tiles.tif", kImageTif, 24, true, 1},
    {L"cmyk-8.tif", kImageTif, 24, false, 1},
    {L"cmyk-16.tif", kImageTif, 24, false, 1},
    {L"transparent-colour-16.png", kImagePng, 24, true, 0},
};

CxImage LoadWild(const std::wstring& name) {
  CxImage picture;
  EXPECT_TRUE(picture.Load(codectest::DataFile(L"wild/" + name))) << picture.GetLastError();
  return picture;
}

TEST(WildFiles, LoadWithThePixelsOtherReadersSee) {
  for (const WildFile& file : kWildFiles) {
    SCOPED_TRACE(std::wstring(file.name));
    const CxImage picture = LoadWild(file.name);
    const CxImage expected = LoadWild(std::wstring(file.name) + L".expected.png");
    EXPECT_EQ(picture.GetType(), file.type);
    EXPECT_EQ(picture.GetBpp(), file.bpp);
    EXPECT_EQ(picture.AlphaIsValid(), file.alpha);
    EXPECT_LE(codectest::MaxColourDifference(picture, expected), file.tolerance);
    EXPECT_EQ(codectest::MaxAlphaDifference(picture, expected), 0);
  }
}

// 16-bit inks go through the same conversion as 8-bit ones.
TEST(WildFiles, SixteenBitCmykGivesThePixelsOfItsEightBitTwin) {
  EXPECT_EQ(codectest::MaxColourDifference(LoadWild(L"cmyk-16.tif"), LoadWild(L"cmyk-8.tif")), 0);
}

TEST(WildFiles, ShortDataThatPassesForAWbmpHeaderIsNotAPicture) {
  CxImage picture;
  EXPECT_FALSE(picture.Load(codectest::DataFile(L"wild/wbmp-look-alike.bin")));
  EXPECT_STREQ(picture.GetLastError(), ImageErrorText(ImageError::UnknownFormat));
  EXPECT_EQ(picture.GetLastErrorCode(), ImageError::UnknownFormat);
}

}  // namespace

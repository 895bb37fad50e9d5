// Files that record an orientation load upright: the same pixels ImageMagick's
// -auto-orient gives (tests/data/imaging/orientation/make-files.sh made both).
#include <gtest/gtest.h>

#include <string>

#include "CodecTestSupport.h"
#include "TempFolder.h"
#include "imaging/picture/CxImage.h"
#include "platform/Strings.h"

namespace {

using codectest::DataFile;

CxImage LoadFile(const std::wstring& path) {
  CxImage image;
  EXPECT_TRUE(image.Load(path, kImageNone)) << platform::ToUtf8(path) << ": " << image.GetLastError();
  return image;
}

TEST(OrientedFiles, LoadUprightAsImageMagickTurnsThem) {
  struct Case {
    const wchar_t* name;
    uint32_t type;
  };
  const Case cases[] = {
      {L"jpeg-2", kImageJpg}, {L"jpeg-3", kImageJpg}, {L"jpeg-4", kImageJpg}, {L"jpeg-5", kImageJpg},
      {L"jpeg-6", kImageJpg}, {L"jpeg-7", kImageJpg}, {L"jpeg-8", kImageJpg},
      {L"tiff-3", kImageTif},  // planar RGB, read through libtiff's RGBA reader
      {L"tiff-6", kImageTif},  // contiguous RGB
      {L"tiff-8", kImageTif},  // 4-bit palette
  };
  for (const Case& c : cases) {
    const std::wstring base = std::wstring(L"orientation/") + c.name;
    const CxImage loaded = LoadFile(DataFile(base + (c.type == kImageJpg ? L".jpg" : L".tif")));
    const CxImage upright = LoadFile(DataFile(base + L"-upright.png"));
    EXPECT_EQ(loaded.GetWidth(), upright.GetWidth()) << platform::ToUtf8(c.name);
    EXPECT_EQ(loaded.GetHeight(), upright.GetHeight()) << platform::ToUtf8(c.name);
    EXPECT_LE(codectest::MaxColourDifference(loaded, upright), 1) << platform::ToUtf8(c.name);
    EXPECT_EQ(loaded.GetType(), c.type);
    EXPECT_EQ(loaded.GetExifOrientation(), 1);
  }
}

// A directory offset pointing far outside the EXIF block: the orientation is ignored and
// the picture loads as stored.
TEST(OrientedFiles, DamagedExifBlockLoadsAsStored) {
  codecs::OutputBytes bytes = codectest::ReadBytes(DataFile(L"orientation/jpeg-6.jpg"));
  const size_t directoryOffset = 20 + 4 + 6 + 4;  // SOI and APP0, APP1 header, "Exif\0\0", "MM\0*"
  ASSERT_EQ(bytes[directoryOffset + 3], 8);
  bytes[directoryOffset] = 0x7F;
  TempFolder folder;
  const std::wstring path = folder / L"damaged.jpg";
  ASSERT_TRUE(codectest::WriteBytes(path, bytes));
  const CxImage loaded = LoadFile(path);
  EXPECT_EQ(loaded.GetWidth(), 24u);
  EXPECT_EQ(loaded.GetHeight(), 16u);
}

}  // namespace

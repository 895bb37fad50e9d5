// Files that record an orientation load upright: the same pixels ImageMagick's
// -auto-orient gives (tests/data/imaging/orientation/make-files.sh made both). Where the
// container states an orientation of its own, the EXIF block's counts for nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "TempFolder.h"
#include "imaging/picture/CxImage.h"
#include "imaging/operations/Orientation.h"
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
    uint8_t orientation;
  };
  const Case cases[] = {
      {L"jpeg-2", kImageJpg, 2}, {L"jpeg-3", kImageJpg, 3}, {L"jpeg-4", kImageJpg, 4}, {L"jpeg-5", kImageJpg, 5},
      {L"jpeg-6", kImageJpg, 6}, {L"jpeg-7", kImageJpg, 7}, {L"jpeg-8", kImageJpg, 8},
      {L"tiff-3", kImageTif, 3},  // planar RGB, read through libtiff's RGBA reader
      {L"tiff-6", kImageTif, 6},  // contiguous RGB
      {L"tiff-8", kImageTif, 8},  // 4-bit palette
  };
  for (const Case& c : cases) {
    const std::wstring base = std::wstring(L"orientation/") + c.name;
    const CxImage loaded = LoadFile(DataFile(base + (c.type == kImageJpg ? L".jpg" : L".tif")));
    const CxImage upright = LoadFile(DataFile(base + L"-upright.png"));
    EXPECT_EQ(loaded.GetWidth(), upright.GetWidth()) << platform::ToUtf8(c.name);
    EXPECT_EQ(loaded.GetHeight(), upright.GetHeight()) << platform::ToUtf8(c.name);
    EXPECT_LE(codectest::MaxColourDifference(loaded, upright), 1) << platform::ToUtf8(c.name);
    EXPECT_EQ(loaded.GetType(), c.type);
    EXPECT_EQ(loaded.GetStatedOrientation(), c.orientation);
  }
}

// The stored rows of `bytes` as the format's reader gives them, turned by `orientation`.
CxImage Turned(bool (*decoder)(codecs::FileBytes, CxImage&), const codecs::OutputBytes& bytes, uint8_t orientation) {
  CxImage picture = codectest::Decode(decoder, bytes);
  EXPECT_TRUE(imaging::TurnUpright(picture, orientation));
  return picture;
}

// The same EXIF block, orientation 6, in each format that carries one: it turns the
// picture where the container states no orientation (JPEG, PNG's eXIf chunk, WebP), as
// viewers do; JPEG XL's header and HEIF's transformations, which libheif applies, hold
// over it. The block travels on, and a file written from the picture shows it as loaded.
TEST(OrientedFiles, TheExifOrientationCountsWhereTheContainerStatesNone) {
  using Decoder = bool (*)(codecs::FileBytes, CxImage&);
  struct Case {
    const char* name;
    codectest::Encoder encoder;
    Decoder decoder;
    uint8_t applied;
  };
  const Case cases[] = {
      {"JPEG", codecs::EncodeJpeg, codecs::DecodeJpeg, 6}, {"PNG", codecs::EncodePng, codecs::DecodePng, 6},
      {"WebP", codecs::EncodeWebp, codecs::DecodeWebp, 6}, {"JPEG XL", codecs::EncodeJxl, codecs::DecodeJxl, 1},
      {"AVIF", codecs::EncodeAvif, codecs::DecodeAvif, 1},
  };
  const std::vector<uint8_t> exif = codectest::ExifBlockOf({{codectest::kExifOrientation, 6}});
  const CxImage stored = codectest::Gradient24(24, 16);
  EncodeExtras extras;
  extras.metadata.exif = exif;
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    codecs::OutputBytes bytes;
    std::string error;
    ASSERT_TRUE(c.encoder(stored, extras, bytes, error)) << error;
    const std::wstring path = folder / L"oriented";
    ASSERT_TRUE(codectest::WriteBytes(path, bytes));
    const CxImage loaded = LoadFile(path);
    const CxImage expected = Turned(c.decoder, bytes, c.applied);
    EXPECT_EQ(loaded.GetWidth(), c.applied == 6 ? 16u : 24u);
    EXPECT_EQ(codectest::MaxColourDifference(loaded, expected), 0);
    EXPECT_EQ(loaded.GetStatedOrientation(), c.applied);
    EXPECT_EQ(loaded.GetMetadata().exif, exif);

    CxImage written = loaded;
    ASSERT_TRUE(written.Save(folder / L"written.png", kImagePng, {.metadata = MetadataPolicy::KeepAll}));
    const CxImage again = LoadFile(folder / L"written.png");
    EXPECT_EQ(codectest::MaxColourDifference(again, loaded), 0);
    EXPECT_EQ(again.GetStatedOrientation(), 1);
    EXPECT_FALSE(again.GetMetadata().exif.empty());
  }
}

// Of two EXIF segments the first is the file's: its orientation turns the picture and its
// block travels on, as ImageMagick and libvips read such files.
TEST(OrientedFiles, TheFirstOfTwoExifSegmentsCounts) {
  const codecs::OutputBytes plain = codectest::Encode(codecs::EncodeJpeg, codectest::Gradient24(24, 16));
  struct Case {
    uint8_t first, second;
  };
  TempFolder folder;
  for (const Case& c : {Case{1, 6}, Case{6, 1}, Case{3, 8}}) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
    const std::vector<uint8_t> first = codectest::ExifBlockOf({{codectest::kExifOrientation, c.first}});
    const std::vector<uint8_t> second = codectest::ExifBlockOf({{codectest::kExifOrientation, c.second}});
    const codecs::OutputBytes bytes = codectest::WithExifSegments(plain, {first, second});
    const std::wstring path = folder / L"two.jpg";
    ASSERT_TRUE(codectest::WriteBytes(path, bytes));
    const CxImage loaded = LoadFile(path);
    EXPECT_EQ(codectest::MaxColourDifference(loaded, Turned(codecs::DecodeJpeg, bytes, c.first)), 0);
    EXPECT_EQ(loaded.GetStatedOrientation(), c.first);
    EXPECT_EQ(loaded.GetMetadata().exif, first);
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

// WebP, HEIC and AVIF files made by the reference encoders (tests/data/imaging,
// make-camera-web-fixtures.sh) load with the pixels ImageMagick reads from them (avifdec
// for AVIF), their colour profile and the right type; damaged ones fail with a reason
// naming the format.
#include <gtest/gtest.h>

#include <string>

#include "CodecTestSupport.h"
#include "imaging/picture/CxImage.h"
#include "imaging/formats/Codecs.h"

namespace {

using codecs::OutputBytes;

struct ReferenceFile {
  const wchar_t* name;
  uint32_t type;
  int tolerance;    // lossy decoders may round differently by a step or two
  bool alpha;
  bool profile;     // carries display-p3.icc
};

constexpr ReferenceFile kReferenceFiles[] = {
    {L"photo-lossy.webp", kImageWebp, 2, false, true},
    {L"drawing-lossless.webp", kImageWebp, 0, true, false},
    {L"animation.webp", kImageWebp, 0, false, false},  // the first of two frames
    {L"turned-6.webp", kImageWebp, 0, false, false},   // EXIF orientation 6: loads upright
    {L"photo.heic", kImageHeif, 2, false, true},
    {L"photo.avif", kImageAvif, 2, false, true},
};

TEST(CameraWebFiles, LoadWithThePixelsOfTheReferenceDecoders) {
  const OutputBytes p3 = codectest::ReadBytes(codectest::DataFile(L"display-p3.icc"));
  for (const ReferenceFile& file : kReferenceFiles) {
    SCOPED_TRACE(std::wstring(file.name));
    CxImage picture;
    ASSERT_TRUE(picture.Load(codectest::DataFile(file.name))) << picture.GetLastError();
    CxImage expected;
    ASSERT_TRUE(expected.Load(codectest::DataFile(std::wstring(file.name) + L".expected.png")));
    EXPECT_EQ(picture.GetType(), file.type);
    EXPECT_EQ(picture.GetBpp(), 24);
    EXPECT_EQ(picture.GetXDPI(), 96);
    EXPECT_LE(codectest::MaxColourDifference(picture, expected), file.tolerance);
    EXPECT_EQ(picture.AlphaIsValid(), file.alpha);
    EXPECT_EQ(codectest::MaxAlphaDifference(picture, expected), 0);
    EXPECT_EQ(picture.GetIccProfile(), file.profile ? p3 : OutputBytes{});
  }
}

struct Damage {
  const wchar_t* name;
  bool (*decode)(codecs::FileBytes, CxImage&);
  size_t keep;  // bytes kept from the start; 0 keeps half the file
  const char* reason;
};

constexpr Damage kDamages[] = {
    {L"photo-lossy.webp", codecs::DecodeWebp, 0, "WebP: file is truncated"},
    {L"photo-lossy.webp", codecs::DecodeWebp, 20, "WebP: file is truncated"},
    {L"animation.webp", codecs::DecodeWebp, 0, "WebP: file is truncated"},
    {L"photo.heic", codecs::DecodeHeif, 0, "HEIF: "},
    {L"photo.heic", codecs::DecodeHeif, 40, "HEIF: "},
    {L"photo.avif", codecs::DecodeAvif, 0, "AVIF: "},
    {L"photo.avif", codecs::DecodeAvif, 40, "AVIF: "},
};

TEST(CameraWebFiles, TruncatedFilesFailWithAReasonNamingTheFormat) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(std::wstring(damage.name) + L" cut at " + std::to_wstring(damage.keep));
    OutputBytes bytes = codectest::ReadBytes(codectest::DataFile(damage.name));
    bytes.resize(damage.keep != 0 ? damage.keep : bytes.size() / 2);
    CxImage picture;
    EXPECT_FALSE(damage.decode(bytes, picture));
    EXPECT_FALSE(picture.IsValid());
    EXPECT_EQ(std::string(picture.GetLastError()).rfind(damage.reason, 0), 0u) << picture.GetLastError();
    EXPECT_EQ(std::string(picture.GetLastError()).find("not a "), std::string::npos) << picture.GetLastError();
  }
}

// A header may claim any size; one the file's data cannot hold is refused before
// anything is allocated for it.
TEST(CameraWebFiles, SizeTheFileCannotHoldIsRefused) {
  OutputBytes bytes = codectest::ReadBytes(codectest::DataFile(L"drawing-lossless.webp"));
  ASSERT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "VP8L");
  // After the signature byte: 14 bits of width - 1, 14 of height - 1, then flags.
  const uint32_t flags = bytes[24] & 0xF0;
  const uint32_t sides = 16382u | 16382u << 14;
  for (int i = 0; i < 4; ++i) bytes[21 + i] = static_cast<uint8_t>(sides >> (8 * i));
  bytes[24] = static_cast<uint8_t>(bytes[24] | flags);
  CxImage picture;
  EXPECT_FALSE(codecs::DecodeWebp(bytes, picture));
  EXPECT_STREQ(picture.GetLastError(), "WebP: picture size 16383 x 16383 does not fit the file's 568 bytes of data");
}

// Each reader takes only its own files, so detection gives every file its own type.
TEST(CameraWebFiles, ReadersRefuseEachOthersFiles) {
  const OutputBytes heic = codectest::ReadBytes(codectest::DataFile(L"photo.heic"));
  const OutputBytes avif = codectest::ReadBytes(codectest::DataFile(L"photo.avif"));
  const OutputBytes webp = codectest::ReadBytes(codectest::DataFile(L"photo-lossy.webp"));
  CxImage picture;
  EXPECT_FALSE(codecs::DecodeHeif(avif, picture));
  EXPECT_STREQ(picture.GetLastError(), "HEIF: not a HEIF file");
  EXPECT_FALSE(codecs::DecodeAvif(heic, picture));
  EXPECT_STREQ(picture.GetLastError(), "AVIF: not an AVIF file");
  EXPECT_FALSE(codecs::DecodeWebp(heic, picture));
  EXPECT_STREQ(picture.GetLastError(), "WebP: not a WebP file");
  EXPECT_FALSE(codecs::DecodeHeif(webp, picture));
  EXPECT_FALSE(codecs::DecodeAvif(webp, picture));
}

}  // namespace

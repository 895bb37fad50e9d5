// Camera raws through LibRaw: which files are raws, which way each is read (the camera's
// preview or developed), how it is turned, and that a cut or damaged raw fails.
//
// raw/camera.dng is a DNG made by bench/make-dng.py: a 256 x 176 Bayer mosaic with the
// photo it was made from as its full-size JPEG preview. raw/exiftool/ holds the raws of
// exiftool's tests, whose image data exiftool's authors cut away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "ExifBlockBuilder.h"
#include "OutsideTools.h"
#include "TempFolder.h"
#include "imaging/formats/Codecs.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/PictureSize.h"
#include "imaging/picture/CxImage.h"
#include "platform/Strings.h"

namespace {

using codectest::DataFile;
using codectest::MaxColourDifference;
using codectest::ReadBytes;
using codectest::WriteBytes;

constexpr uint32_t kWidth = 256;
constexpr uint32_t kHeight = 176;

codecs::OutputBytes CameraDng() { return ReadBytes(DataFile(L"raw/camera.dng")); }

CxImage Decoded(const codecs::OutputBytes& file, const LoadOptions& options = {}) {
  CxImage picture;
  EXPECT_TRUE(picture.Decode(file, kImageNone, options)) << picture.GetLastError();
  return picture;
}

// The preview the DNG embeds: the first JPEG start in it (the mosaic's 16-bit samples are
// byte pairs, which never make one).
codecs::OutputBytes EmbeddedPreview(const codecs::OutputBytes& dng) {
  static const uint8_t kStart[] = {0xFF, 0xD8, 0xFF};
  const auto start = std::search(dng.begin(), dng.end(), std::begin(kStart), std::end(kStart));
  return codecs::OutputBytes(start, dng.end());
}

// The DNG with IFD0's orientation (a SHORT in its entry) set to `orientation`.
codecs::OutputBytes WithOrientation(codecs::OutputBytes dng, uint16_t orientation) {
  if (dng.size() < 8) {
    ADD_FAILURE() << "no DNG";
    return dng;
  }
  const uint32_t directory = dng[4] | dng[5] << 8 | dng[6] << 16 | uint32_t{dng[7]} << 24;
  const uint32_t count = dng[directory] | dng[directory + 1] << 8;
  for (uint32_t entry = 0; entry < count; ++entry) {
    const size_t at = directory + 2 + size_t{entry} * 12;
    if ((dng[at] | dng[at + 1] << 8) == 274) {
      dng[at + 8] = static_cast<uint8_t>(orientation);
      return dng;
    }
  }
  ADD_FAILURE() << "no orientation entry";
  return dng;
}

LoadOptions Asking(RawDevelop develop, uint32_t width = 0, uint32_t height = 0) {
  LoadOptions options;
  options.rawDevelop = develop;
  if (width != 0) {
    options.resampledSize = [width, height](uint32_t, codecs::PixelSize) { return codecs::PixelSize{width, height}; };
  }
  return options;
}

TEST(RawCodecTest, TiffStructuredRawsGoToTheRawReaderAndPlainTiffsStayTiff) {
  const codecs::OutputBytes dng = CameraDng();
  EXPECT_TRUE(codecs::IsTiffFile(dng));
  EXPECT_TRUE(codecs::IsRawFile(dng));
  const CxImage picture = Decoded(dng);
  EXPECT_EQ(picture.GetType(), kImageRaw);
  EXPECT_EQ(picture.GetWidth(), kWidth);
  EXPECT_EQ(picture.GetHeight(), kHeight);

  // A TIFF whose first directory names a camera, as a camera's TIFF mode writes it, stays
  // a TIFF: LibRaw, asked about it, takes it for no raw.
  CxImage photo = codectest::Gradient24(48, 32);
  PictureMetadata metadata;
  metadata.exif = exiftest::LittleEndianBlock({{exiftest::Ascii(271, "NIKON CORPORATION"), exiftest::Ascii(272, "D70")}});
  photo.SetMetadata(metadata);
  const codecs::OutputBytes tiff = codectest::Encode(codecs::EncodeTiff, photo);
  ASSERT_NE(std::search(tiff.begin(), tiff.end(), "NIKON", "NIKON" + 5), tiff.end());
  EXPECT_FALSE(codecs::IsRawFile(tiff));
  EXPECT_EQ(Decoded(tiff).GetType(), kImageTif);

  // The memory estimate's probe reads the raw's size from its head.
  const ProbedPicture probed = ProbePicture(dng);
  EXPECT_EQ(probed.type, kImageRaw);
  EXPECT_TRUE(probed.stated);
  EXPECT_EQ(probed.width, kWidth);
  EXPECT_EQ(probed.height, kHeight);
}

TEST(RawCodecTest, EachSettingReadsThePreviewOrDevelops) {
  const codecs::OutputBytes dng = CameraDng();
  const CxImage preview = codectest::Decode(codecs::DecodeJpeg, EmbeddedPreview(dng));
  ASSERT_EQ(preview.GetWidth(), kWidth);
  struct Case {
    const char* what;
    LoadOptions options;
    const char* note;
  };
  const Case cases[] = {
      {"auto, shrunk to a size the preview covers", Asking(RawDevelop::Auto, 128, 88), "embedded preview"},
      {"auto, shrunk but larger than the preview", Asking(RawDevelop::Auto, 200, 300), "developed"},
      {"auto at the raw's own size", Asking(RawDevelop::Auto, kWidth, kHeight), "developed"},
      {"auto without a size", Asking(RawDevelop::Auto), "developed"},
      {"preview only, larger than the preview", Asking(RawDevelop::PreviewOnly, 1000, 1000), "embedded preview"},
      {"full, shrunk", Asking(RawDevelop::Full, 64, 44), "developed"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const CxImage picture = Decoded(dng, test.options);
    EXPECT_EQ(picture.GetDecodeNote(), test.note);
    EXPECT_EQ(picture.GetType(), kImageRaw);
    ASSERT_EQ(picture.GetWidth(), kWidth);
    ASSERT_EQ(picture.GetHeight(), kHeight);
    if (std::string(test.note) == "embedded preview") {
      EXPECT_EQ(MaxColourDifference(picture, preview), 0);
    }
  }
}

TEST(RawCodecTest, BothWaysTurnTheRawAsTheCameraWasHeld) {
  const codecs::OutputBytes dng = WithOrientation(CameraDng(), 6);
  for (const RawDevelop develop : {RawDevelop::PreviewOnly, RawDevelop::Full}) {
    const CxImage picture = Decoded(dng, Asking(develop));
    EXPECT_EQ(picture.GetWidth(), kHeight);
    EXPECT_EQ(picture.GetHeight(), kWidth);
  }
  // The preview turned a quarter clockwise: its bottom-left pixel is the picture's top-left.
  const CxImage preview = codectest::Decode(codecs::DecodeJpeg, EmbeddedPreview(dng));
  const CxImage turned = Decoded(dng, Asking(RawDevelop::PreviewOnly));
  EXPECT_EQ(turned.GetPixelColor(0, kWidth - 1), preview.GetPixelColor(0, 0));
}

// A raw cut anywhere fails, and is known as a picture lost rather than a stray file.
TEST(RawCodecTest, CutRawsFail) {
  const codecs::OutputBytes dng = CameraDng();
  const size_t mosaic = size_t{kWidth} * kHeight * 2;
  for (const size_t kept : {size_t{12}, size_t{4096}, mosaic / 3, mosaic / 2, mosaic, dng.size() - 12000,
                            dng.size() - 100, dng.size() - 1}) {
    SCOPED_TRACE(kept);
    const codecs::OutputBytes cut(dng.begin(), dng.begin() + static_cast<std::ptrdiff_t>(kept));
    for (const RawDevelop develop : {RawDevelop::Auto, RawDevelop::PreviewOnly, RawDevelop::Full}) {
      CxImage picture;
      EXPECT_FALSE(picture.Decode(cut, kImageNone, Asking(develop, 64, 44))) << picture.GetDecodeNote();
      EXPECT_TRUE(picture.LoadRecognisedFormat());
      EXPECT_NE(picture.GetLastError()[0], '\0');
    }
  }
  // exiftool's test raws keep their headers and lose their image data.
  for (const wchar_t* name : {L"CanonRaw.cr2", L"CanonRaw.cr3", L"CanonRaw.crw", L"DNG.dng", L"FujiFilm.raf",
                              L"Minolta.mrw", L"Nikon.nef", L"Panasonic.rw2", L"PhaseOne.iiq"}) {
    SCOPED_TRACE(platform::ToUtf8(name));
    const codecs::OutputBytes file = ReadBytes(DataFile(std::wstring(L"raw/exiftool/") + name));
    EXPECT_TRUE(codecs::IsRawFile(file));
    for (const RawDevelop develop : {RawDevelop::Auto, RawDevelop::PreviewOnly, RawDevelop::Full}) {
      CxImage picture;
      EXPECT_FALSE(picture.Decode(file, kImageNone, Asking(develop, 64, 44)));
      EXPECT_TRUE(picture.LoadRecognisedFormat());
      EXPECT_EQ(std::string(picture.GetLastError()).rfind("RAW: ", 0), 0u) << picture.GetLastError();
    }
  }
}

// FNV-1a over the rows' pixels, without padding.
uint64_t PixelHash(const CxImage& picture) {
  uint64_t hash = 14695981039346656037ull;
  for (uint32_t y = 0; y < picture.GetHeight(); ++y) {
    const uint8_t* row = picture.GetBits(y);
    for (uint32_t i = 0; i < picture.GetWidth() * 3; ++i) hash = (hash ^ row[i]) * 1099511628211ull;
  }
  return hash;
}

// Every build develops the same pixels (the Windows one too, under Wine): the hash of
// the develop that dcraw_emu agrees with below.
TEST(RawCodecTest, DevelopsTheSamePixelsInEveryBuild) {
  const CxImage developed = Decoded(CameraDng(), Asking(RawDevelop::Full));
  ASSERT_EQ(developed.GetBpp(), 24);
  EXPECT_EQ(PixelHash(developed), 0x3305241ca4db6190ull);
}

// The develop is LibRaw's own: dcraw_emu, LibRaw's command-line developer, gives the same
// pixels with the same choices (AHD, camera white balance, sRGB, 8 bits).
TEST(RawCodecTest, DevelopsAsDcrawEmuDoes) {
  if (!RunQuietly("command -v dcraw_emu")) GTEST_SKIP() << "dcraw_emu (libraw-bin) is not installed";
  TempFolder folder;
  const std::wstring raw = folder / L"camera.dng";
  ASSERT_TRUE(WriteBytes(raw, CameraDng()));
  ASSERT_TRUE(RunQuietly("dcraw_emu -q 3 -w -o 1 -T '" + platform::ToUtf8(raw) + "'"));
  CxImage reference;
  ASSERT_TRUE(reference.Load(raw + L".tiff")) << reference.GetLastError();
  const CxImage developed = Decoded(CameraDng(), Asking(RawDevelop::Full));
  EXPECT_EQ(MaxColourDifference(developed, reference), 0);
}

}  // namespace

// Camera raws through LibRaw: which files are raws, which way each is read (the camera's
// preview or developed), how it is turned, and that a cut or damaged raw fails.
//
// raw/camera.dng is a DNG made by bench/make-dng.py: a 256 x 176 Bayer mosaic with the
// photo it was made from as its full-size JPEG preview. raw/exiftool/ holds the raws of
// exiftool's tests, whose image data exiftool's authors cut away. The Kodak C330's raw
// comes with the picture kimageformats develops of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "ExifBlockBuilder.h"
#include "OutsideTools.h"
#include "TempFolder.h"
#include "imaging/formats/Codecs.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/PictureSize.h"
#include "imaging/formats/raw/RawExif.h"
#include "imaging/formats/raw/RawFile.h"
#include "imaging/metadata/ExifBlock.h"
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
  uint64_t hash = codectest::kFnvStart;
  for (uint32_t y = 0; y < picture.GetHeight(); ++y) {
    hash = codectest::Fnv1a(picture.GetBits(y), picture.GetWidth() * 3, hash);
  }
  return hash;
}

// The Kodak C330's raw of kimageformats' tests: a file of no TIFF structure, known to
// LibRaw by its size alone, with the picture kimageformats develops of it.
constexpr wchar_t kKodakRaw[] = L"raw/RAW_KODAK_C330_FORMAT_NONE_YRGB.raw";

CxImage DevelopedKodak() { return Decoded(ReadBytes(DataFile(kKodakRaw)), Asking(RawDevelop::Full)); }

// Every build develops the same pixels (the Windows one too, under Wine): the hash of
// the develop that dcraw_emu agrees with below.
TEST(RawCodecTest, DevelopsTheSamePixelsInEveryBuild) {
  const struct {
    const wchar_t* file;
    uint64_t hash;
  } cases[] = {{L"raw/camera.dng", 0x3305241ca4db6190ull}, {kKodakRaw, 0xe24270f02dce7684ull}};
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.file));
    const CxImage developed = Decoded(ReadBytes(DataFile(c.file)), Asking(RawDevelop::Full));
    ASSERT_EQ(developed.GetBpp(), 24);
    EXPECT_EQ(PixelHash(developed), c.hash);
  }
}

// The develop is LibRaw's own: dcraw_emu, LibRaw's command-line developer, gives the same
// pixels with the same choices (AHD, camera white balance, sRGB, 8 bits).
TEST(RawCodecTest, DevelopsAsDcrawEmuDoes) {
  if (!RunQuietly("command -v dcraw_emu")) GTEST_SKIP() << "dcraw_emu (libraw-bin) is not installed";
  TempFolder folder;
  for (const wchar_t* name : {L"raw/camera.dng", kKodakRaw}) {
    SCOPED_TRACE(platform::ToUtf8(name));
    const codecs::OutputBytes file = ReadBytes(DataFile(name));
    const std::wstring raw = folder / L"camera.raw";
    ASSERT_TRUE(WriteBytes(raw, file));
    ASSERT_TRUE(RunQuietly("dcraw_emu -q 3 -w -o 1 -T " + Quoted(raw)));
    CxImage reference;
    ASSERT_TRUE(reference.Load(raw + L".tiff")) << reference.GetLastError();
    EXPECT_EQ(MaxColourDifference(Decoded(file, Asking(RawDevelop::Full)), reference), 0);
  }
}

// As close to kimageformats' picture of the Kodak raw as dcraw_emu's 8-bit develop with
// this reader's choices is. That picture is LibRaw's 16-bit develop (AHD, sRGB), kept
// here rounded to 8 bits; dcraw_emu 0.20 (-q 3 -w -o 1) differs from it by 1 at most and
// by 0.606 on average over the channels, from rounding at 8 bits.
TEST(RawCodecTest, DevelopsTheKodakRawAsItsReferenceShowsIt) {
  const CxImage developed = DevelopedKodak();
  CxImage reference;
  ASSERT_TRUE(reference.Load(DataFile(L"raw/RAW_KODAK_C330_FORMAT_NONE_YRGB.expected.png")));
  EXPECT_LE(MaxColourDifference(developed, reference), 1);
  EXPECT_LE(codectest::MeanColourDifference(developed, reference), 0.61);
}

// The sensor dump of a Kodak DC20, which LibRaw knows by its size alone: 256 x 244
// samples of a byte, here a gradient.
codecs::OutputBytes KodakDc20Dump() {
  codecs::OutputBytes dump(size_t{256} * 244);
  for (size_t at = 0; at < dump.size(); ++at) dump[at] = static_cast<uint8_t>((at % 256) * 7 + (at / 256) * 3);
  return dump;
}

// A SMaL file, which states its own size (after its version byte at 2), then where its
// data starts and its height and width.
codecs::OutputBytes SmalFile() {
  constexpr uint32_t kDataStart = 64;
  codecs::OutputBytes file(kDataStart + 64 * 48, 0x55);
  const auto put = [&file](size_t at, uint32_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  file[0] = file[1] = 0;
  file[2] = 9;
  put(3, static_cast<uint32_t>(file.size()), 4);
  put(7, kDataStart, 4);
  put(11, 48, 2);
  put(13, 64, 2);
  return file;
}

codecs::OutputBytes TextOfSize(size_t size) {
  const std::string line = "Shopping: bread, milk, 12 eggs.\n";
  codecs::OutputBytes text;
  while (text.size() < size) text.push_back(static_cast<uint8_t>(line[text.size() % line.size()]));
  return text;
}

// LibRaw is asked about a file only when the file has a head LibRaw parses, or a size by
// which it knows a headerless raw, or states its size as SMaL files do; any other file is
// turned down without a LibRaw object, which clears most of a megabyte. What LibRaw
// takes for a raw stays one: a file of a known size is one whatever it holds.
TEST(RawCodecTest, LibrawIsAskedOnlyAboutFilesOfAHeadOrSizeItKnows) {
  codecs::OutputBytes longerDump = KodakDc20Dump();
  longerDump.push_back(0);
  codecs::OutputBytes movie = TextOfSize(4000);
  // Its first box: its size, "ftyp", the brand "qt  ", its version and the brands it keeps to.
  const char kMovieHead[] = "\0\0\0\x14" "ftypqt  " "\x20\x05\x03\0" "qt  ";
  std::copy(std::begin(kMovieHead), std::end(kMovieHead) - 1, movie.begin());
  const struct {
    const char* what;
    codecs::OutputBytes file;
    bool asked;
    bool raw;
  } cases[] = {
      {"a Kodak DC20 dump", KodakDc20Dump(), true, true},
      {"text of the DC20's size", TextOfSize(KodakDc20Dump().size()), true, true},
      {"a SMaL file", SmalFile(), true, true},
      {"the Kodak C330's raw", ReadBytes(DataFile(kKodakRaw)), true, true},
      {"the DC20 dump and a byte more", longerDump, false, false},
      {"text", TextOfSize(1000), false, false},
      {"a QuickTime movie", movie, false, false},
      {"a PNG", codectest::Encode(codecs::EncodePng, codectest::Gradient24(48, 32)), false, false},
      {"a file shorter than LibRaw's head", TextOfSize(63), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t before = codecs::LibRawObjectsMade();
    EXPECT_EQ(codecs::IsRawFile(c.file), c.raw);
    EXPECT_EQ(codecs::LibRawObjectsMade() != before, c.asked);
  }
  const CxImage dump = Decoded(KodakDc20Dump(), Asking(RawDevelop::Full));
  EXPECT_EQ(dump.GetType(), kImageRaw);
  // A whole load of a file no reader claims makes none either.
  const uint64_t before = codecs::LibRawObjectsMade();
  CxImage text;
  EXPECT_FALSE(text.Decode(TextOfSize(5000), kImageNone, {}));
  EXPECT_FALSE(text.LoadRecognisedFormat());
  EXPECT_EQ(codecs::LibRawObjectsMade(), before);
}

// LibRaw takes some JPEGs for raws (cameras that keep their sensor data behind a JPEG's
// segments), but the JPEG reader comes first: LibRaw is asked about a JPEG only when the
// JPEG reader turned it down, and never while the file is read in.
TEST(RawCodecTest, LibrawIsAskedAboutAJpegOnlyWhenTheJpegReaderTurnsItDown) {
  codecs::OutputBytes notJpeg = TextOfSize(1000);
  notJpeg[0] = 0xFF;
  notJpeg[1] = 0xD8;
  notJpeg[2] = 0xFF;
  const struct {
    const char* what;
    codecs::OutputBytes file;
    bool read;
    bool asked;
  } cases[] = {
      {"a photo", ReadBytes(DataFile(L"camera-photo.jpg")), true, false},
      {"a phone's photo with a profile", ReadBytes(DataFile(L"metadata/phone.jpg")), true, false},
      {"a JPEG's head before text", notJpeg, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempFolder folder;
    const std::wstring path = folder / L"file.jpg";
    WriteBytes(path, c.file);
    const uint64_t before = codecs::LibRawObjectsMade();
    CxImage loaded;
    EXPECT_EQ(loaded.Load(path, kImageNone, {}), c.read) << loaded.GetLastError();
    EXPECT_EQ(codecs::LibRawObjectsMade() != before, c.asked);
  }
}

// The EXIF block of a raw whose headers say what a camera of the kind says: make, model,
// lens, date taken (which LibRaw reads as local time), exposure, ISO speed and focal length.
std::vector<uint8_t> ExifOfCanonHeaders() {
  const auto data = std::make_unique<libraw_data_t>();
  std::strcpy(data->idata.make, "Canon");
  std::strcpy(data->idata.model, "EOS 5D");
  std::strcpy(data->lens.Lens, "EF50mm f/1.8");
  std::tm taken{};
  taken.tm_year = 2026 - 1900;
  taken.tm_mon = 5;
  taken.tm_mday = 21;
  taken.tm_hour = 10;
  taken.tm_min = 30;
  taken.tm_isdst = -1;
  data->other.timestamp = std::mktime(&taken);
  data->other.shutter = 0.008f;
  data->other.aperture = 2.8f;
  data->other.iso_speed = 200;
  data->other.focal_len = 4.25f;
  return codecs::ExifOfRawHeaders(*data);
}

std::string TextOf(const std::vector<uint8_t>& bytes, const imaging::ExifIfd& ifd, uint16_t tag) {
  const imaging::ExifEntry* entry = ifd.Find(tag);
  if (entry == nullptr || entry->type != imaging::kExifAscii || entry->valueSize == 0) return std::string();
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(entry->value),
                     bytes.begin() + static_cast<std::ptrdiff_t>(entry->value + entry->valueSize - 1));
}

// A raw whose EXIF block cannot be had (no TIFF structure, no preview with one) gets one
// of what LibRaw read from its headers; headers that say nothing give none.
TEST(RawCodecTest, RawsWithoutAnExifBlockTakeWhatLibrawReadFromTheirHeaders) {
  const CxImage kodak = DevelopedKodak();
  const std::vector<uint8_t>& exif = kodak.GetMetadata().exif;
  const auto block = imaging::ExifBlock::Parse(exif);
  ASSERT_TRUE(block.has_value());
  EXPECT_EQ(TextOf(exif, block->Ifd0(), 271), "Kodak");
  EXPECT_EQ(TextOf(exif, block->Ifd0(), 272), "C330");
  EXPECT_FALSE(block->Exif().has_value());  // nothing else known

  EXPECT_TRUE(codecs::ExifOfRawHeaders(*std::make_unique<libraw_data_t>()).empty());
  const std::vector<uint8_t> made = ExifOfCanonHeaders();
  const auto parsed = imaging::ExifBlock::Parse(made);
  ASSERT_TRUE(parsed.has_value());
  ASSERT_TRUE(parsed->Exif().has_value());
  const imaging::ExifIfd& details = *parsed->Exif();
  EXPECT_EQ(TextOf(made, parsed->Ifd0(), 271), "Canon");
  EXPECT_EQ(TextOf(made, parsed->Ifd0(), 272), "EOS 5D");
  EXPECT_EQ(TextOf(made, parsed->Ifd0(), 306), "2026:06:21 10:30:00");
  EXPECT_EQ(TextOf(made, details, 36867), "2026:06:21 10:30:00");
  EXPECT_EQ(TextOf(made, details, 42036), "EF50mm f/1.8");
  EXPECT_DOUBLE_EQ(parsed->Rational(made, details, 33434).value_or(0), 1.0 / 125);
  EXPECT_DOUBLE_EQ(parsed->Rational(made, details, 33437).value_or(0), 2.8);
  EXPECT_DOUBLE_EQ(parsed->Rational(made, details, 37386).value_or(0), 4.25);
  EXPECT_EQ(parsed->Short(made, details, 34855).value_or(0), 200);
}

// exiftool reads the same facts from JPEG files carrying these blocks.
TEST(RawCodecTest, ExiftoolReadsTheBlocksMadeOfRawHeaders) {
  if (!RunQuietly("exiftool -ver")) GTEST_SKIP() << "exiftool is not installed";
  TempFolder folder;
  const std::wstring kodakJpeg = folder / L"kodak.jpg";
  CxImage kodak = DevelopedKodak();
  ASSERT_TRUE(kodak.Save(kodakJpeg, kImageJpg));
  EXPECT_TRUE(RunQuietly("exiftool -q -n -if '$EXIF:Make eq \"Kodak\" and $EXIF:Model eq \"C330\"' " +
                         Quoted(kodakJpeg)));
  CxImage photo = codectest::Gradient24(32, 24);
  PictureMetadata metadata;
  metadata.exif = ExifOfCanonHeaders();
  photo.SetMetadata(metadata);
  const std::wstring madeJpeg = folder / L"made.jpg";
  ASSERT_TRUE(photo.Save(madeJpeg, kImageJpg));
  EXPECT_TRUE(RunQuietly("exiftool -q -n -if '$EXIF:Make eq \"Canon\" and $EXIF:Model eq \"EOS 5D\" and "
                         "$DateTimeOriginal eq \"2026:06:21 10:30:00\" and $ExposureTime == 0.008 and "
                         "$FNumber == 2.8 and $ISO == 200 and $FocalLength == 4.25 and "
                         "$LensModel eq \"EF50mm f/1.8\"' " +
                         Quoted(madeJpeg)));
}

}  // namespace

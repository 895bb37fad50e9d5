// JPEG through libjpeg: what is written, what comes back, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "CodecTestSupport.h"
#include "TempFolder.h"
#include "imaging/formats/Codecs.h"

namespace {

using codecs::OutputBytes;
using codectest::Decode;
using codectest::Encode;

// Offset of the first byte after marker `code`'s two marker bytes, or npos.
size_t FindMarker(const OutputBytes& bytes, uint8_t code) {
  // The search starts past the two start-of-image bytes and compares byte by byte without
  // following segment lengths. The bound i + 1 keeps the second byte inside the vector, so fewer
  // than four bytes find nothing.
  for (size_t i = 2; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == code) return i + 2;
  }
  return std::string::npos;
}

TEST(JpegCodec, ColourAndGreyPicturesComeBackClose) {
  const CxImage colour = codectest::Gradient24(64, 48);
  CxImage grey;
  ASSERT_TRUE(grey.Create(64, 48, 8));
  grey.SetGrayPalette();
  for (uint32_t y = 0; y < 48; ++y) {
    // The largest value is 63 * 3 + 47 = 236, so the ramp fits a byte without wrapping into a hard
    // edge that would code badly.
    for (uint32_t x = 0; x < 64; ++x) grey.SetPixelIndex(x, y, static_cast<uint8_t>(x * 3 + y));
  }
  struct Case {
    const CxImage* picture;
    int components;
  };
  for (const Case& c : {Case{&colour, 3}, Case{&grey, 1}}) {
    const OutputBytes bytes = Encode(codecs::EncodeJpeg, *c.picture);
    const size_t frame = FindMarker(bytes, 0xC0);  // baseline frame header
    ASSERT_NE(frame, std::string::npos);
    // The component count follows the length (2), sample precision (1), height (2) and width (2),
    // hence offset 7.
    EXPECT_EQ(bytes[frame + 7], c.components);
    const CxImage decoded = Decode(codecs::DecodeJpeg, bytes);
    EXPECT_EQ(decoded.GetBpp(), c.picture->GetBpp());
    EXPECT_EQ(decoded.IsGrayScale(), c.components == 1);
    EXPECT_LE(codectest::MaxColourDifference(decoded, *c.picture), 6);
  }
}

TEST(JpegCodec, OnlyTrueColourAndGreyPicturesAreWritten) {
  const std::vector<RgbQuad> blackWhite = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  CxImage almostGrey = codectest::Grey8(4, 4);
  // One palette entry whose channels differ by 1 is enough for the encoder to refuse an 8-bit
  // picture.
  almostGrey.SetPaletteColor(7, RgbQuad{7, 7, 8, 0});
  for (const CxImage& picture : {codectest::PalettePicture(4, 4, 1, blackWhite, 2),
                                 codectest::PalettePicture(4, 4, 4, blackWhite, 2), almostGrey}) {
    OutputBytes bytes;
    std::string error;
    EXPECT_FALSE(codecs::EncodeJpeg(picture, {}, bytes, error)) << picture.GetBpp();
    EXPECT_EQ(error, "JPEG can save only RGB or GreyScale images");
  }
}

// The JFIF header written holds the resolution in dots per inch; read back, dots per
// centimetre are converted, and a density without a unit leaves the default.
TEST(JpegCodec, ResolutionFromTheJfifHeader) {
  CxImage picture = codectest::Gradient24(8, 8);
  picture.SetXDPI(300);
  picture.SetYDPI(150);
  OutputBytes bytes = Encode(codecs::EncodeJpeg, picture);
  const size_t app0 = FindMarker(bytes, 0xE0);
  ASSERT_NE(app0, std::string::npos);
  const size_t unit = app0 + 9;  // length (2), "JFIF\0" (5), version (2)
  ASSERT_EQ(bytes[unit], 1);
  CxImage decoded = Decode(codecs::DecodeJpeg, bytes);
  EXPECT_EQ(decoded.GetXDPI(), 300);
  EXPECT_EQ(decoded.GetYDPI(), 150);

  struct Case {
    uint8_t unit;
    uint16_t x, y;
    int32_t xDpi, yDpi;
  };
  // 118 dots per centimetre * 2.54 = 299.7 gives 300 and 40 * 2.54 = 101.6 gives 102, so the
  // result is rounded, not cut off. Zero densities leave the default of 96 even with a valid unit.
  for (const Case& c : {Case{2, 118, 40, 300, 102}, Case{0, 1, 1, 96, 96}, Case{1, 0, 0, 96, 96}}) {
    // Each case overwrites the unit and both big-endian densities, so nothing carries over from
    // the case before.
    bytes[unit] = c.unit;
    bytes[unit + 1] = static_cast<uint8_t>(c.x >> 8);
    bytes[unit + 2] = static_cast<uint8_t>(c.x);
    bytes[unit + 3] = static_cast<uint8_t>(c.y >> 8);
    bytes[unit + 4] = static_cast<uint8_t>(c.y);
    decoded = Decode(codecs::DecodeJpeg, bytes);
    EXPECT_EQ(decoded.GetXDPI(), c.xDpi) << int{c.unit};
    EXPECT_EQ(decoded.GetYDPI(), c.yDpi) << int{c.unit};
  }
}

// An EXIF block (little-endian TIFF layout) with X/Y resolution and unit.
std::vector<uint8_t> ExifResolution(uint32_t x, uint32_t y, uint16_t unit) {
  std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 3, 0};
  auto put16 = [&](uint16_t v) { tiff.insert(tiff.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}); };
  auto put32 = [&](uint32_t v) { put16(static_cast<uint16_t>(v)), put16(static_cast<uint16_t>(v >> 16)); };
  const uint32_t values = 8 + 2 + 3 * 12 + 4;
  put16(0x011A), put16(5), put32(1), put32(values);
  put16(0x011B), put16(5), put32(1), put32(values + 8);
  put16(0x0128), put16(3), put32(1), put16(unit), put16(0);
  put32(0);
  put32(x), put32(1), put32(y), put32(1);
  return tiff;
}

// Load puts the EXIF block's resolution over the JFIF density; of two EXIF segments the
// first is the file's, also when only the second states a resolution.
TEST(JpegCodec, ExifResolutionWinsOverJfif) {
  CxImage picture = codectest::Gradient24(8, 8);
  picture.SetXDPI(300);
  picture.SetYDPI(300);
  const OutputBytes plain = Encode(codecs::EncodeJpeg, picture);
  struct Case {
    std::vector<std::vector<uint8_t>> blocks;
    int32_t xDpi, yDpi;
  };
  const std::vector<uint8_t> upright = codectest::ExifBlockOf({{codectest::kExifOrientation, 1}});
  const Case cases[] = {
      {{ExifResolution(72, 180, 2)}, 72, 180},
      {{ExifResolution(118, 59, 3)}, 300, 150},
      {{ExifResolution(72, 72, 1)}, 300, 300},  // no unit of length: the JFIF density stands
      {{ExifResolution(0, 72, 2)}, 300, 300},
      {{ExifResolution(72, 72, 2), ExifResolution(150, 150, 2)}, 72, 72},
      {{upright, ExifResolution(150, 150, 2)}, 300, 300},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    const std::wstring path = folder / L"exif.jpg";
    ASSERT_TRUE(codectest::WriteBytes(path, codectest::WithExifSegments(plain, c.blocks)));
    CxImage loaded;
    ASSERT_TRUE(loaded.Load(path)) << loaded.GetLastError();
    EXPECT_EQ(loaded.GetXDPI(), c.xDpi) << &c - cases;
    EXPECT_EQ(loaded.GetYDPI(), c.yDpi) << &c - cases;
  }
}

// Options that ask for a size whatever the picture's: what the reader was asked about.
// The reader asks about both ways the picture may stand before it reads which one it does.
struct AskedSize {
  explicit AskedSize(codecs::PixelSize size) : needed(size) {}

  codecs::PixelSize needed;
  uint32_t type = 0;
  std::vector<codecs::PixelSize> sizes;

  LoadOptions Options() {
    LoadOptions options;
    options.resampledSize = [this](uint32_t asked, codecs::PixelSize size) {
      type = asked;
      sizes.push_back(size);
      return needed;
    };
    return options;
  }
  bool AskedAbout(uint32_t width, uint32_t height) const {
    return std::any_of(sizes.begin(), sizes.end(),
                       [&](codecs::PixelSize size) { return size.width == width && size.height == height; });
  }
};

CxImage DecodeScaled(const OutputBytes& bytes, const LoadOptions& options) {
  CxImage image;
  EXPECT_TRUE(codecs::DecodeJpegScaled(bytes, options, image)) << image.GetLastError();
  return image;
}

// A flat grey progressive file in libjpeg's own progression (6 scans), whose last scan,
// a refinement, is then repeated until the file holds `scans`: each copy costs the
// decoder a pass over every block (libjpeg only warns of the repeated refinement).
OutputBytes FlatProgressiveJpeg(uint32_t side, int scans) {
  constexpr int kOwnScans = 6;
  OutputBytes bytes = codectest::FlatLibjpegFile({128}, 1, side, true);
  // The last scan runs from its marker to the end-of-image marker; the Huffman tables it
  // uses stay defined for its copies.
  size_t lastScan = bytes.size() - 2;
  while (lastScan > 0 && !(bytes[lastScan] == 0xFF && bytes[lastScan + 1] == 0xDA)) --lastScan;
  const OutputBytes scan(bytes.begin() + static_cast<ptrdiff_t>(lastScan), bytes.end() - 2);
  for (int i = kOwnScans; i < scans; ++i) bytes.insert(bytes.end() - 2, scan.begin(), scan.end());
  return bytes;
}

// 985 scans of a flat 4096 x 4096 picture took 8 s; the decoder now stops at the scan
// after the 64 a component may have. Up to that many still load.
TEST(JpegCodec, ProgressiveFilesWithMoreScansThanTheirComponentsNeedFail) {
  CxImage image;
  EXPECT_FALSE(codecs::DecodeJpeg(FlatProgressiveJpeg(4096, 985), image));
  EXPECT_FALSE(image.IsValid());
  EXPECT_STREQ(image.GetLastError(), "JPEG: more than 64 scans, too many for 1 component");

  for (const int scans : {6, 64}) {
    const CxImage decoded = Decode(codecs::DecodeJpeg, FlatProgressiveJpeg(256, scans));
    ASSERT_EQ(decoded.GetWidth(), 256u) << scans;
    EXPECT_EQ(decoded.GetPixelIndex(100, 100), 128) << scans;
  }
  EXPECT_FALSE(codecs::DecodeJpeg(FlatProgressiveJpeg(256, 65), image));
}

// Also at a reduced scale, whose rows are converted at their own width.
TEST(JpegCodec, CmykCombinesTheStoredChannels) {
  const OutputBytes file = codectest::FlatLibjpegFile({200, 100, 50, 220});
  AskedSize eighth{{2, 2}};
  for (const CxImage& decoded : {Decode(codecs::DecodeJpeg, file), DecodeScaled(file, eighth.Options())}) {
    ASSERT_EQ(decoded.GetBpp(), 24);
    const RgbQuad colour = decoded.GetPixelColor(1, 1);
    EXPECT_NEAR(colour.blue, 220 * 50 / 255, 2) << decoded.GetWidth();
    EXPECT_NEAR(colour.green, 220 * 100 / 255, 2) << decoded.GetWidth();
    EXPECT_NEAR(colour.red, 220 * 200 / 255, 2) << decoded.GetWidth();
  }
  EXPECT_EQ(DecodeScaled(file, eighth.Options()).GetWidth(), 2u);
}

TEST(JpegCodec, DamagedFilesFailWithTheLibraryMessage) {
  const OutputBytes whole = Encode(codecs::EncodeJpeg, codectest::Noise24(64, 64));
  const size_t frame = FindMarker(whole, 0xC0);
  ASSERT_NE(frame, std::string::npos);
  OutputBytes badMarker = whole;
  // FindMarker returns the offset after the marker, so frame - 1 is the code byte itself.
  badMarker[frame - 1] = 0xC3;  // lossless frame type: not supported
  struct Case {
    OutputBytes bytes;
    const char* message;
  };
  const Case cases[] = {
      {OutputBytes(whole.begin(), whole.begin() + whole.size() / 2), "Premature end of JPEG file"},
      {OutputBytes(whole.begin(), whole.begin() + 20), ""},
      {badMarker, ""},
      {OutputBytes{0xFF, 0xD8}, ""},
      {OutputBytes{'B', 'M', 0, 0}, "Not a JPEG file"},
  };
  for (const Case& c : cases) {
    CxImage image;
    EXPECT_FALSE(codecs::DecodeJpeg(c.bytes, image)) << c.bytes.size();
    // Even when the data breaks off after some rows were decoded, no partial picture may remain.
    EXPECT_FALSE(image.IsValid());
    EXPECT_STRNE(image.GetLastError(), "");
    // An empty expected message accepts whatever non-empty text the reader gives.
    if (*c.message != '\0') {
      EXPECT_STREQ(image.GetLastError(), c.message);
    }
  }
}

TEST(JpegCodec, ScaledDecodingTakesTheSmallestScaleThatCoversTheSize) {
  struct Case {
    uint32_t width, height;
    codecs::PixelSize needed;
    uint32_t decodedWidth, decodedHeight;
  };
  const Case cases[] = {
      {800, 600, {400, 300}, 400, 300},  // half
      {800, 600, {401, 300}, 800, 600},  // just over half: the whole picture
      {800, 600, {267, 200}, 400, 300},  // a third
      {800, 600, {100, 75}, 100, 75},    // an eighth
      {800, 600, {101, 75}, 200, 150},
      {800, 600, {100, 600}, 800, 600},  // one side kept whole
      {801, 601, {101, 76}, 101, 76},    // libjpeg rounds the reduced sides up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " for " << c.needed.width << "x"
                                    << c.needed.height);
    const CxImage picture = codectest::Gradient24(c.width, c.height);
    const OutputBytes bytes = Encode(codecs::EncodeJpeg, picture);
    AskedSize asked{c.needed};
    const CxImage decoded = DecodeScaled(bytes, asked.Options());
    EXPECT_EQ(asked.type, kImageJpg);
    EXPECT_TRUE(asked.AskedAbout(c.width, c.height));
    EXPECT_EQ(decoded.GetWidth(), c.decodedWidth);
    EXPECT_EQ(decoded.GetHeight(), c.decodedHeight);
    EXPECT_EQ(decoded.GetFileWidth(), c.width);
    EXPECT_EQ(decoded.GetFileHeight(), c.height);
    // The same pixels as the whole picture shrunk, give or take the filter (and, for
    // sides rounded up, where the last column and row come from).
    CxImage shrunk = Decode(codecs::DecodeJpeg, bytes);
    ASSERT_TRUE(shrunk.Resample(static_cast<int32_t>(c.decodedWidth), static_cast<int32_t>(c.decodedHeight)));
    EXPECT_LE(codectest::MeanColourDifference(decoded, shrunk), 2.0);
  }
}

// Asked for the whole size, the reader decodes as without options, also where every
// reduced scale would give the same size (one pixel).
TEST(JpegCodec, ScaledDecodingForTheWholeSizeIsTheFullDecode) {
  for (const auto& [width, height] : {std::pair{1u, 1u}, std::pair{64u, 48u}}) {
    const OutputBytes bytes = Encode(codecs::EncodeJpeg, codectest::Gradient24(width, height));
    AskedSize asked{{width, height}};
    const CxImage decoded = DecodeScaled(bytes, asked.Options());
    EXPECT_EQ(codectest::MaxColourDifference(decoded, Decode(codecs::DecodeJpeg, bytes)), 0) << width;
    EXPECT_EQ(decoded.GetFileWidth(), width);
  }
}

TEST(JpegCodec, ScaledDecodingKeepsGreyAndTheResolution) {
  CxImage grey = codectest::Grey8(64, 48);
  grey.SetXDPI(300);
  grey.SetYDPI(150);
  AskedSize asked{{16, 12}};
  const CxImage greyDecoded = DecodeScaled(Encode(codecs::EncodeJpeg, grey), asked.Options());
  EXPECT_EQ(greyDecoded.GetWidth(), 16u);
  EXPECT_TRUE(greyDecoded.IsGrayScale());
  EXPECT_EQ(greyDecoded.GetXDPI(), 300);  // the file's, not scaled with the pixels
  EXPECT_EQ(greyDecoded.GetYDPI(), 150);
}

// A file stored on its side is asked about, and scaled for, its upright size; Load turns
// the reduced picture and the file's size with it.
TEST(JpegCodec, ScaledDecodingComparesTheUprightSides) {
  const TempFolder folder;
  const std::wstring path = folder / L"turned.jpg";
  ASSERT_TRUE(codectest::WriteBytes(
      path, codectest::WithExifSegments(Encode(codecs::EncodeJpeg, codectest::Gradient24(800, 600)),
                                        {codectest::ExifBlockOf({{codectest::kExifOrientation, 6}})})));
  struct Case {
    codecs::PixelSize needed;  // upright
    uint32_t width, height;    // upright, as loaded
  };
  for (const Case& c : {Case{{150, 200}, 150, 200}, Case{{200, 150}, 300, 400}, Case{{301, 200}, 600, 800}}) {
    AskedSize asked{c.needed};
    CxImage loaded;
    ASSERT_TRUE(loaded.Load(path, kImageNone, asked.Options())) << loaded.GetLastError();
    EXPECT_TRUE(asked.AskedAbout(600, 800));
    EXPECT_EQ(loaded.GetWidth(), c.width) << c.needed.width;
    EXPECT_EQ(loaded.GetHeight(), c.height) << c.needed.width;
    EXPECT_EQ(loaded.GetFileWidth(), 600u);
    EXPECT_EQ(loaded.GetFileHeight(), 800u);
  }
}

}  // namespace

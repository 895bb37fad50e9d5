// AVIF and JPEG XL files we write decode with the reference decoders (avifdec, djxl) to
// the picture, within the loss each format allows at the default quality; JPEG XL files
// of cjxl load with djxl's pixels. The reference tools are skipped where missing (and
// under Wine).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "OutsideTools.h"
#include "TempFolder.h"
#include "imaging/picture/CxImage.h"
#include "imaging/formats/Codecs.h"
#include "platform/Strings.h"

namespace {

using codecs::OutputBytes;

bool ToolsAvailable() {
  static const bool available =
      RunQuietly("avifdec --version") && RunQuietly("djxl --version") && RunQuietly("cjxl --version");
  return available;
}

// A photograph to a codec: smooth ramps with a little grain.
CxImage Photo(uint32_t width, uint32_t height) {
  CxImage image = codectest::Gradient24(width, height);
  uint32_t state = 7;
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = image.GetBits(y);
    for (uint32_t i = 0; i < width * 3; ++i) {
      state = state * 1103515245 + 12345;
      row[i] = static_cast<uint8_t>(std::clamp(row[i] + static_cast<int>(state >> 16 & 7) - 3, 0, 255));
    }
  }
  return image;
}

// Peak signal-to-noise ratio over red, green and blue; 0 when the sizes differ.
double Psnr(const CxImage& a, const CxImage& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return 0;
  double squares = 0;
  for (uint32_t y = 0; y < a.GetHeight(); ++y) {
    for (uint32_t x = 0; x < a.GetWidth(); ++x) {
      const RgbQuad p = a.GetPixelColor(x, y);
      const RgbQuad q = b.GetPixelColor(x, y);
      for (const int d : {p.red - q.red, p.green - q.green, p.blue - q.blue}) squares += d * d;
    }
  }
  const double mean = squares / (3.0 * a.GetWidth() * a.GetHeight());
  return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

// What a reference decoder makes of `bytes`, read back from its PNG.
CxImage ReferenceDecode(const std::string& decoder, const OutputBytes& bytes, const std::wstring& extension,
                        const TempFolder& folder) {
  const std::wstring file = folder / (L"encoded" + extension);
  const std::wstring png = folder / L"decoded.png";
  EXPECT_TRUE(codectest::WriteBytes(file, bytes));
  CxImage decoded;
  EXPECT_TRUE(RunQuietly(decoder + " " + Quoted(file) + " " + Quoted(png))) << decoder;
  EXPECT_TRUE(decoded.Load(png)) << decoder;
  return decoded;
}

struct LossyFormat {
  const char* name;
  codectest::Encoder encode;
  bool (*decode)(codecs::FileBytes, CxImage&);
  const char* decoder;
  const wchar_t* extension;
  double leastPsnr;     // at the default quality, 90
  int readerTolerance;  // libheif and libavif widen chroma differently
  int alphaTolerance;   // libjxl codes alpha with the colours' loss; AVIF alpha is lossless
};

OutputBytes EncodeJxl(const CxImage& image) { return codectest::Encode(codecs::EncodeJxl, image); }

const LossyFormat kLossyFormats[] = {
    {"AVIF", codecs::EncodeAvif, codecs::DecodeAvif, "avifdec", L".avif", 35, 8, 0},
    {"JPEG XL", codecs::EncodeJxl, codecs::DecodeJxl, "djxl", L".jxl", 38, 1, 3},
};

TEST(AvifJxlWrite, PhotographsDecodeWithTheReferenceDecodersAtTheQuality) {
  if (!ToolsAvailable()) GTEST_SKIP() << "avifdec, djxl or cjxl missing";
  const TempFolder folder;
  for (const LossyFormat& format : kLossyFormats) {
    SCOPED_TRACE(format.name);
    CxImage photo = Photo(96, 64);
    const OutputBytes atDefault = codectest::Encode(format.encode, photo);
    const CxImage decoded = ReferenceDecode(format.decoder, atDefault, format.extension, folder);
    EXPECT_GE(Psnr(decoded, photo), format.leastPsnr);
    // Our own reader sees what the reference decoder sees.
    EXPECT_LE(codectest::MaxColourDifference(codectest::Decode(format.decode, atDefault), decoded),
              format.readerTolerance);
    EXPECT_LT(codectest::EncodeAtQuality(format.encode, photo, 50).size(), atDefault.size());
  }
}

// A drawing: flat areas of a few saturated colours with sharp edges between them, where
// halved chroma smears every edge.
CxImage Drawing(uint32_t width, uint32_t height) {
  CxImage image;
  EXPECT_TRUE(image.Create(width, height, 24));
  const RgbQuad colours[] = {{255, 255, 255, 0}, {30, 30, 210, 0}, {190, 60, 30, 0}, {40, 160, 40, 0}, {0, 0, 0, 0}};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) image.SetPixelColor(x, y, colours[(x / 7 + y / 5) % 5]);
  }
  return image;
}

// From quality 90 on, AVIF keeps the chroma whole; below, it is halved as before, which
// costs a drawing of saturated colours some 20 dB.
TEST(AvifJxlWrite, AvifKeepsTheColoursOfDrawingsAtHighQualities) {
  const CxImage drawing = Drawing(96, 64);
  const auto psnrAt = [&](int quality) {
    return Psnr(codectest::Decode(codecs::DecodeAvif, codectest::EncodeAtQuality(codecs::EncodeAvif, drawing, quality)),
                drawing);
  };
  const double at89 = psnrAt(89);
  const double at90 = psnrAt(90);
  EXPECT_LT(at89, 30);
  EXPECT_GE(at90, 40);
}

TEST(AvifJxlWrite, AlphaAndProfileAreKept) {
  const OutputBytes profile = codectest::ReadBytes(codectest::DataFile(L"display-p3.icc"));
  CxImage picture = Photo(40, 30);
  ASSERT_TRUE(picture.AlphaCreate());
  for (uint32_t y = 0; y < picture.GetHeight(); ++y) {
    for (uint32_t x = 0; x < picture.GetWidth(); ++x) *picture.AlphaGetPointer(x, y) = static_cast<uint8_t>(x * 6);
  }
  picture.SetIccProfile(profile);
  for (const LossyFormat& format : kLossyFormats) {
    SCOPED_TRACE(format.name);
    const CxImage decoded = codectest::Decode(format.decode, codectest::Encode(format.encode, picture));
    ASSERT_TRUE(decoded.AlphaIsValid());
    EXPECT_LE(codectest::MaxAlphaDifference(decoded, picture), format.alphaTolerance);
    // JPEG XL stores lossy pictures as XYB and gives them back as sRGB, without the profile.
    EXPECT_EQ(decoded.GetIccProfile(), format.decode == codecs::DecodeAvif ? profile : OutputBytes{});
  }
}

// Palette and grey pictures keep their exact colours as JPEG XL, grey ones as one channel.
TEST(AvifJxlWrite, JpegXlOfEightBitPicturesIsExact) {
  const std::vector<RgbQuad> colours = {{0, 0, 0, 0}, {255, 255, 255, 0}, {30, 60, 200, 0}, {200, 10, 90, 0}};
  const CxImage pictures[] = {codectest::Grey8(37, 21), codectest::PalettePicture(29, 17, 8, colours, 4),
                              codectest::PalettePicture(29, 17, 1, colours, 2)};
  for (const CxImage& picture : pictures) {
    SCOPED_TRACE(picture.GetBpp());
    const CxImage decoded = codectest::Decode(codecs::DecodeJxl, EncodeJxl(picture));
    EXPECT_EQ(decoded.GetType(), kImageJxl);
    EXPECT_EQ(codectest::MaxColourDifference(decoded, picture), 0);
    EXPECT_EQ(decoded.GetBpp(), picture.IsGrayScale() ? 8 : 24);
  }
}

TEST(AvifJxlWrite, JpegXlFilesOfCjxlLoadWithTheReferencePixels) {
  if (!ToolsAvailable()) GTEST_SKIP() << "avifdec, djxl or cjxl missing";
  const TempFolder folder;
  const std::wstring png = folder / L"source.png";
  ASSERT_TRUE(Photo(50, 34).Save(png, kImagePng));
  struct CjxlCase {
    const char* options;
    int tolerance;
  };
  for (const CjxlCase& c : {CjxlCase{"-d 1", 1}, CjxlCase{"-d 0", 0}}) {
    SCOPED_TRACE(c.options);
    const std::wstring jxl = folder / L"cjxl.jxl";
    ASSERT_TRUE(RunQuietly(std::string("cjxl ") + c.options + " " + Quoted(png) + " " + Quoted(jxl)));
    CxImage loaded;
    ASSERT_TRUE(loaded.Load(jxl)) << loaded.GetLastError();
    EXPECT_EQ(loaded.GetType(), kImageJxl);
    const CxImage reference = ReferenceDecode("djxl", codectest::ReadBytes(jxl), L".jxl", folder);
    EXPECT_LE(codectest::MaxColourDifference(loaded, reference), c.tolerance);
  }
}

TEST(AvifJxlWrite, DamagedJpegXlFilesFailWithAReason) {
  CxImage picture = Photo(64, 48);
  const OutputBytes whole = EncodeJxl(picture);
  for (const size_t keep : {whole.size() / 2, size_t{12}}) {
    SCOPED_TRACE(keep);
    const OutputBytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
    CxImage decoded;
    EXPECT_FALSE(codecs::DecodeJxl(cut, decoded));
    EXPECT_FALSE(decoded.IsValid());
    EXPECT_EQ(std::string(decoded.GetLastError()).rfind("JPEG XL: ", 0), 0u) << decoded.GetLastError();
  }
}

}  // namespace

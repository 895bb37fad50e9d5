// AVIF files we write decode with the reference decoder (avifdec) to the picture, within
// the loss the default quality allows. The reference tool is skipped where missing (and
// under Wine).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "TempFolder.h"
#include "imaging/CxImage.h"
#include "imaging/codecs/Codecs.h"
#include "platform/Strings.h"

namespace {

using codecs::OutputBytes;

bool RunTool(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

bool ToolsAvailable() {
#ifdef _WIN32
  return false;
#else
  static const bool available = RunTool("avifdec --version");
  return available;
#endif
}

std::string Quoted(const std::wstring& path) { return "'" + platform::ToUtf8(path) + "'"; }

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
  EXPECT_TRUE(RunTool(decoder + " " + Quoted(file) + " " + Quoted(png))) << decoder;
  EXPECT_TRUE(decoded.Load(png)) << decoder;
  return decoded;
}

struct LossyFormat {
  const char* name;
  codecs::OutputBytes (*encode)(const CxImage&);
  bool (*decode)(codecs::FileBytes, CxImage&);
  const char* decoder;
  const wchar_t* extension;
  double leastPsnr;     // at the default quality, 90
  int readerTolerance;  // libheif and libavif widen chroma differently
  int alphaTolerance;
};

OutputBytes EncodeAvif(const CxImage& image) { return codectest::Encode(codecs::EncodeAvif, image); }

const LossyFormat kLossyFormats[] = {
    {"AVIF", EncodeAvif, codecs::DecodeAvif, "avifdec", L".avif", 35, 8, 0},
};

TEST(AvifWrite, PhotographsDecodeWithTheReferenceDecodersAtTheQuality) {
  if (!ToolsAvailable()) GTEST_SKIP() << "avifdec missing";
  const TempFolder folder;
  for (const LossyFormat& format : kLossyFormats) {
    SCOPED_TRACE(format.name);
    CxImage photo = Photo(96, 64);
    const OutputBytes atDefault = format.encode(photo);
    const CxImage decoded = ReferenceDecode(format.decoder, atDefault, format.extension, folder);
    EXPECT_GE(Psnr(decoded, photo), format.leastPsnr);
    // Our own reader sees what the reference decoder sees.
    EXPECT_LE(codectest::MaxColourDifference(codectest::Decode(format.decode, atDefault), decoded),
              format.readerTolerance);
    photo.SetJpegQuality(50);
    EXPECT_LT(format.encode(photo).size(), atDefault.size());
  }
}

TEST(AvifWrite, AlphaAndProfileAreKept) {
  const OutputBytes profile = codectest::ReadBytes(codectest::DataFile(L"display-p3.icc"));
  CxImage picture = Photo(40, 30);
  ASSERT_TRUE(picture.AlphaCreate());
  for (uint32_t y = 0; y < picture.GetHeight(); ++y) {
    for (uint32_t x = 0; x < picture.GetWidth(); ++x) *picture.AlphaGetPointer(x, y) = static_cast<uint8_t>(x * 6);
  }
  picture.SetIccProfile(profile);
  for (const LossyFormat& format : kLossyFormats) {
    SCOPED_TRACE(format.name);
    const CxImage decoded = codectest::Decode(format.decode, format.encode(picture));
    ASSERT_TRUE(decoded.AlphaIsValid());
    EXPECT_LE(codectest::MaxAlphaDifference(decoded, picture), format.alphaTolerance);
    EXPECT_EQ(decoded.GetIccProfile(), profile);
  }
}

}  // namespace

// An independent decoder agrees with ours: files we write open in ImageMagick with the
// same pixels, and files ImageMagick writes load in ours with the pixels it reads
// itself. Skipped where `convert` is not available (the Windows build). Where this
// ImageMagick cannot read a format back (Debian's security updates have withdrawn some
// of its readers, PGX among them, and kept the writers), OpenJPEG's tools read PGX
// instead; a format neither can read is left out, and the test says so.
#include <gtest/gtest.h>

#include <iostream>

#include "CodecPictures.h"
#include "OutsideTools.h"
#include "TempFolder.h"
#include "platform/Strings.h"

namespace {

using namespace codec_test;
using Encoder = bool (*)(const CxImage&, const EncodeExtras&, codecs::OutputBytes&, std::string&);
using Decoder = bool (*)(codecs::FileBytes, CxImage&);

class ImageMagickAgreement : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "ImageMagick is not available to Windows programs";
#else
    if (!RunQuietly("convert -version")) GTEST_SKIP() << "convert is not installed";
#endif
  }

  // Runs convert with `arguments`, each file name given relative to the test's folder.
  bool Convert(const std::string& arguments) const { return RunInFolder("convert " + arguments); }

  // Runs a shell command in the test's folder, its output silenced.
  bool RunInFolder(const std::string& command) const {
    return RunQuietly("cd '" + platform::ToUtf8(folder_.Path()) + "' && " + command);
  }

  void Write(const std::string& name, const codecs::OutputBytes& bytes) const {
    ASSERT_TRUE(codectest::WriteBytes(folder_ / platform::FromUtf8(name), bytes));
  }

  CxImage Load(const std::string& name, Decoder decode) const {
    SCOPED_TRACE(name);
    return codectest::Decode(decode, codectest::ReadBytes(folder_ / platform::FromUtf8(name)));
  }

  static bool OpenJpegToolsAvailable() {
    static const bool available = RunQuietly("opj_compress -h") && RunQuietly("opj_decompress -h");
    return available;
  }

  // An independent reading of `name`, as 8-bit RGB or grey: ImageMagick's, or for PGX
  // files it cannot read, OpenJPEG's (its PGX reader, through a lossless code stream).
  // Empty, with the reason in `missing`, when no reader here takes the format.
  CxImage ReadIndependently(const std::string& name, const std::string& options, std::string& missing) const {
    const std::string extension = name.substr(name.rfind('.') + 1);
    if (ImageMagickReadsBack(extension)) return ReadByImageMagick(name, options);
    if (extension == "pgx" && OpenJpegToolsAvailable()) {
      EXPECT_TRUE(RunInFolder("opj_compress -n 1 -i '" + name + "' -o reference.j2k && "
                              "opj_decompress -i reference.j2k -o reference.pgm")) << name;
      return Load("reference.pgm", codecs::DecodePnm);
    }
    missing = "neither ImageMagick nor OpenJPEG's tools read ." + extension + " files here";
    return CxImage();
  }

  // ImageMagick's own reading of `name`, as 8-bit RGB.
  CxImage ReadByImageMagick(const std::string& name, const std::string& options = "") const {
    // TGA rows go bottom up unless the header says otherwise; ImageMagick keeps that as
    // an orientation to apply.
    EXPECT_TRUE(Convert("'" + name + "' -auto-orient " + options + " -depth 8 reference.ppm")) << name;
    return Load("reference.ppm", codecs::DecodePnm);
  }

  TempFolder folder_;
};

TEST_F(ImageMagickAgreement, OpensOurFilesWithTheSamePixels) {
  struct Case {
    const char* file;
    Encoder encode;
    CxImage picture;
    const char* options;
  };
  const Case cases[] = {
      {"p1.bmp", codecs::EncodeBmp, PalettePicture(37, 23, 1), ""},
      {"p4.bmp", codecs::EncodeBmp, PalettePicture(37, 23, 4), ""},
      {"p8.bmp", codecs::EncodeBmp, PalettePicture(37, 23, 8), ""},
      {"t24.bmp", codecs::EncodeBmp, codectest::Noise24(37, 23), ""},
      {"p1.gif", codecs::EncodeGif, PalettePicture(37, 23, 1), ""},
      {"p4.gif", codecs::EncodeGif, PalettePicture(37, 23, 4), ""},
      {"p8.gif", codecs::EncodeGif, PalettePicture(37, 23, 8), ""},
      {"noisy1.gif", codecs::EncodeGif, NoisyPalettePicture(301, 203, 1), ""},
      {"noisy8.gif", codecs::EncodeGif, NoisyPalettePicture(301, 203, 8), ""},
      // The tiles are separate images of one screen: flattened they give the picture.
      {"tiles.gif", codecs::EncodeGif, codectest::Noise24(40, 33), "-flatten"},
      {"p8.tga", codecs::EncodeTga, PalettePicture(37, 23, 8), ""},
      {"t24.tga", codecs::EncodeTga, codectest::Noise24(37, 23), ""},
      // No 1-bit PCX: ImageMagick 6 reads a set bit as black, against the header palette.
      {"p4.pcx", codecs::EncodePcx, PalettePicture(37, 23, 4), ""},
      {"p8.pcx", codecs::EncodePcx, PalettePicture(37, 23, 8), ""},
      {"t24.pcx", codecs::EncodePcx, codectest::Noise24(37, 23), ""},
      {"p1.ico", codecs::EncodeIco, PalettePicture(37, 23, 1), ""},
      {"p4.ico", codecs::EncodeIco, PalettePicture(37, 23, 4), ""},
      {"p8.ico", codecs::EncodeIco, PalettePicture(37, 23, 8), ""},
      {"t24.ico", codecs::EncodeIco, codectest::Noise24(37, 23), ""},
      {"grey.pgx", codecs::EncodePgx, codectest::Grey8(37, 23), ""},
      {"grey.pnm", codecs::EncodePnm, codectest::Grey8(37, 23), ""},
      {"t24.pnm", codecs::EncodePnm, codectest::Noise24(37, 23), ""},
      {"grey.ras", codecs::EncodeRas, codectest::Grey8(37, 23), ""},
      {"t24.ras", codecs::EncodeRas, codectest::Noise24(37, 23), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Write(c.file, codectest::Encode(c.encode, c.picture));
    std::string missing;
    const CxImage reference = ReadIndependently(c.file, c.options, missing);
    if (!missing.empty()) {
      std::cout << "left out " << c.file << ": " << missing << "\n";
      continue;
    }
    EXPECT_TRUE(SameColours(c.picture, reference));
  }

  CxImage blackAndWhite = PalettePicture(37, 23, 1);
  blackAndWhite.SetPaletteColor(0, RgbQuad{0, 0, 0, 0});
  blackAndWhite.SetPaletteColor(1, RgbQuad{255, 255, 255, 0});
  Write("bw.wbmp", codectest::Encode(codecs::EncodeWbmp, blackAndWhite));
  EXPECT_TRUE(SameColours(blackAndWhite, ReadByImageMagick("bw.wbmp")));
}

TEST_F(ImageMagickAgreement, LoadsImageMagickFilesWithTheSamePixels) {
  struct Case {
    const char* file;
    const char* options;  // how ImageMagick writes it from its built-in rose picture
    Decoder decode;
  };
  const Case cases[] = {
      {"rgb.bmp", "BMP3:", codecs::DecodeBmp},
      {"v5.bmp", "", codecs::DecodeBmp},
      {"palette.bmp", "-colors 200 BMP3:", codecs::DecodeBmp},
      {"rle8.bmp", "-colors 200 -compress RLE BMP3:", codecs::DecodeBmp},
      {"mono.bmp", "-monochrome BMP3:", codecs::DecodeBmp},
      {"rgba.bmp", "-alpha set -channel A -evaluate set 50% +channel", codecs::DecodeBmp},
      {"rose.gif", "", codecs::DecodeGif},
      {"four.gif", "-colors 4", codecs::DecodeGif},
      {"interlaced.gif", "-interlace GIF", codecs::DecodeGif},
      {"rgb.tga", "", codecs::DecodeTga},
      {"rle.tga", "-compress RLE", codecs::DecodeTga},
      {"mapped.tga", "-colors 50 -type Palette", codecs::DecodeTga},
      {"grey.tga", "-colorspace Gray", codecs::DecodeTga},
      {"rgb.pcx", "", codecs::DecodePcx},
      {"palette.pcx", "-colors 100", codecs::DecodePcx},
      {"rose.ico", "", codecs::DecodeIco},
      {"sixteen.ico", "-colors 16", codecs::DecodeIco},
      {"mono.wbmp", "-monochrome", codecs::DecodeWbmp},
      {"grey.pgx", "-colorspace Gray -depth 8", codecs::DecodePgx},
      {"raw.ppm", "", codecs::DecodePnm},
      {"deep.ppm", "-depth 16", codecs::DecodePnm},
      {"plain.ppm", "-compress none", codecs::DecodePnm},
      {"raw.pgm", "", codecs::DecodePnm},
      {"plain.pgm", "-compress none", codecs::DecodePnm},
      {"raw.pbm", "", codecs::DecodePnm},
      {"plain.pbm", "-compress none", codecs::DecodePnm},
      {"rgb.ras", "", codecs::DecodeRas},
      {"palette.ras", "-colors 64", codecs::DecodeRas},
      {"mono.ras", "-monochrome", codecs::DecodeRas},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = c.file;
    const std::string options = c.options;
    // A trailing "FORMAT:" prefixes the output name.
    const bool prefixed = !options.empty() && options.back() == ':';
    const size_t split = prefixed ? options.rfind(' ') : std::string::npos;
    const std::string flags = prefixed ? (split == std::string::npos ? "" : options.substr(0, split)) : options;
    const std::string prefix = prefixed ? options.substr(split == std::string::npos ? 0 : split + 1) : "";
    ASSERT_TRUE(Convert("rose: " + flags + " '" + prefix + file + "'"));
    std::string missing;
    const CxImage reference = ReadIndependently(file, "", missing);
    if (!missing.empty()) {
      std::cout << "left out " << file << ": " << missing << "\n";
      continue;
    }
    EXPECT_TRUE(SameColours(reference, Load(file, c.decode)));
  }
}

// Frames of an animation overlap: with or without a delay, only the first is read.
TEST_F(ImageMagickAgreement, AnimatedGifGivesItsFirstFrame) {
  for (const char* delay : {"0", "10"}) {
    SCOPED_TRACE(std::string("delay ") + delay);
    ASSERT_TRUE(Convert(std::string("rose: \\( rose: -negate \\) -set delay ") + delay + " anim.gif"));
    EXPECT_TRUE(SameColours(ReadByImageMagick("anim.gif[0]"), Load("anim.gif", codecs::DecodeGif)));
  }
}

// A first image smaller than the screen stands on the background colour the file names,
// at each depth a GIF picture takes (1, 4 and 8 bits), and keeps its own pixels.
TEST_F(ImageMagickAgreement, GifScreenAroundTheFirstImageTakesTheBackground) {
  constexpr uint32_t kLeft = 5, kTop = 3, kWidth = 60, kHeight = 4;
  constexpr size_t kBackgroundIndex = 11;  // in the logical screen descriptor
  for (const char* colours : {"2", "16", "200"}) {
    SCOPED_TRACE(std::string(colours) + " colours");
    ASSERT_TRUE(Convert(std::string("-size 60x4 xc: +noise Random -colors ") + colours +
                        " +dither -repage 80x12+5+3 small.gif"));
    codecs::OutputBytes bytes = codectest::ReadBytes(folder_ / L"small.gif");
    bytes[kBackgroundIndex] = 1;
    Write("small.gif", bytes);
    const CxImage image = Load("small.gif", codecs::DecodeGif);
    ASSERT_EQ(image.GetWidth(), 80u);
    ASSERT_EQ(image.GetHeight(), 12u);
    int around = 0;
    for (uint32_t y = 0; y < 12; ++y) {
      for (uint32_t x = 0; x < 80; ++x) {
        const bool inside = x >= kLeft && x < kLeft + kWidth && y >= kTop && y < kTop + kHeight;
        if (!inside && image.GetPixelIndex(x, 11 - y) != 1) ++around;
      }
    }
    EXPECT_EQ(around, 0);
    const CxImage frame = ReadByImageMagick("small.gif", "+repage");  // the image alone, 60 x 4
    int inside = 0;
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        const auto ours = image.GetPixelColor(kLeft + x, 11 - (kTop + y));
        const auto theirs = frame.GetPixelColor(x, kHeight - 1 - y);
        if (ours.red != theirs.red || ours.green != theirs.green || ours.blue != theirs.blue) ++inside;
      }
    }
    EXPECT_EQ(inside, 0);
  }
}

}  // namespace

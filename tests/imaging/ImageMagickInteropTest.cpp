// Files we write open in ImageMagick with the same pixels, and files ImageMagick writes
// load here with the pixels ImageMagick itself reads from them. Skipped where
// ImageMagick's `convert` is missing (and under Wine).
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "OutsideTools.h"
#include "TempFolder.h"
#include "imaging/picture/CxImage.h"
#include "platform/Strings.h"

namespace {

using codecs::OutputBytes;

// The command runs on the first call only. Its result is kept in a function-local static, so the
// SetUp of later tests reads the stored answer instead of starting another process.
bool ConvertAvailable() {
  static const bool available = RunQuietly("convert -version");
  return available;
}

// Pixels as red, green, blue, alpha from the top row.
using Rgba = std::vector<uint8_t>;

// Has convert write the picture as headerless RGBA and reads that file back, giving four bytes per
// pixel from the top row, the layout OurPixels builds. "[0]" picks the first image of a file
// holding several, and -depth 8 brings 16-bit samples down to one byte. Each call overwrites
// magick.rgba in the test's folder.
Rgba MagickPixels(const std::wstring& file, const TempFolder& folder) {
  const std::wstring raw = folder / L"magick.rgba";
  if (!RunQuietly("convert " + Quoted(file) + "[0] -depth 8 rgba:" + Quoted(raw))) {
    ADD_FAILURE() << "ImageMagick cannot read " << platform::ToUtf8(file);
    // MaxDifference turns an empty result into 256, so a comparison with it fails at every
    // tolerance used here.
    return {};
  }
  return codectest::ReadBytes(raw);
}

Rgba OurPixels(const CxImage& image) {
  Rgba pixels;
  // CxImage counts rows from the bottom, so the loop runs from the highest row down to 0. Testing
  // before the decrement lets the unsigned counter stop after row 0 and makes a height of zero do
  // nothing.
  for (uint32_t row = image.GetHeight(); row-- > 0;) {
    for (uint32_t x = 0; x < image.GetWidth(); ++x) {
      const RgbQuad colour = image.GetPixelColor(x, row);
      uint8_t alpha = 255;
      // Three sources of alpha are tried in turn and the last that applies wins: the alpha
      // channel, then the palette entry's reserved byte, then the transparent index, which forces
      // 0. The last two are asked only of pictures under 24 bits.
      if (image.AlphaIsValid()) alpha = *image.AlphaGetPointer(x, row);
      if (image.GetBpp() < 24 && image.AlphaPaletteIsEnabled()) alpha = colour.reserved;
      if (image.GetBpp() < 24 && image.GetTransIndex() == image.GetPixelIndex(x, row)) alpha = 0;
      pixels.insert(pixels.end(), {colour.red, colour.green, colour.blue, alpha});
    }
  }
  return pixels;
}

// Largest difference of colour (where either side is visible) or alpha; 256 when the
// sizes differ.
int MaxDifference(const Rgba& a, const Rgba& b) {
  // Two empty buffers count as different, so a pair of failed reads can't pass for agreement.
  if (a.size() != b.size() || a.empty()) return 256;
  int worst = 0;
  for (size_t i = 0; i < a.size(); i += 4) {
    worst = std::max(worst, std::abs(a[i + 3] - b[i + 3]));
    // Where both sides are fully transparent the colour can't be seen and is ignored: (10, 20, 30,
    // 0) against (90, 20, 30, 0) gives 0. If only one side is transparent, the colours still count
    // along with the alpha.
    if (a[i + 3] == 0 && b[i + 3] == 0) continue;
    for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a[i + c] - b[i + c]));
  }
  return worst;
}

// Works on its own copy and returns it with a slanted alpha ramp. Values wrap at 256: a 30 x 20
// picture reaches 29 * 5 + 19 * 3 = 202, while in a 1500-pixel row x = 52, y = 0 gives 260, stored
// as 4. Pixel (0, 0) is fully transparent.
CxImage WithAlpha(CxImage picture) {
  EXPECT_TRUE(picture.AlphaCreate());
  for (uint32_t y = 0; y < picture.GetHeight(); ++y) {
    for (uint32_t x = 0; x < picture.GetWidth(); ++x) *picture.AlphaGetPointer(x, y) = static_cast<uint8_t>(x * 5 + y * 3);
  }
  return picture;
}

class ImageMagickInterop : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so the tests below can call convert
    // without checking for it again.
    if (!ConvertAvailable()) GTEST_SKIP() << "ImageMagick's convert is not available";
  }
  TempFolder folder_;
};

TEST_F(ImageMagickInterop, FilesWeWriteShowTheSamePixels) {
  // RgbQuad lists blue first, so the first entry is blue 40, green 90, red 200.
  const std::vector<RgbQuad> twoColours = {{40, 90, 200, 0}, {250, 250, 10, 0}};
  CxImage transparentIndex = codectest::PalettePicture(30, 20, 8, {{1, 2, 3, 0}, {200, 0, 0, 0}, {0, 200, 0, 0}}, 3);
  // Pixels of index 1 get alpha 0 in OurPixels, so the PNG must carry the transparency for
  // ImageMagick's alpha to match.
  transparentIndex.SetTransIndex(1);
  struct Case {
    const wchar_t* name;
    uint32_t type;
    CxImage picture;
    // The largest channel difference allowed between ImageMagick's reading and the picture before
    // saving: 0 demands exact pixels, and 255 turns that check off.
    int tolerance;
  };
  const Case cases[] = {
      {L"rgb.png", kImagePng, codectest::Noise24(30, 20), 0},
      {L"rgba.png", kImagePng, WithAlpha(codectest::Noise24(30, 20)), 0},
      {L"grey.png", kImagePng, codectest::Grey8(30, 20), 0},
      {L"two.png", kImagePng, codectest::PalettePicture(30, 20, 8, twoColours, 2), 0},
      {L"transparent.png", kImagePng, transparentIndex, 0},
      {L"grey.tif", kImageTif, codectest::Grey8(30, 20), 0},
      {L"grey-alpha.tif", kImageTif, WithAlpha(codectest::Grey8(30, 20)), 0},
      {L"palette.tif", kImageTif, codectest::PalettePicture(30, 20, 4, twoColours, 2), 0},
      {L"bilevel.tif", kImageTif, codectest::PalettePicture(30, 20, 1, twoColours, 2), 255},
      {L"rgb.tif", kImageTif, codectest::Gradient24(30, 20), 6},
      {L"rgb.jpg", kImageJpg, codectest::Gradient24(30, 20), 20},
      {L"grey.jpg", kImageJpg, codectest::Grey8(30, 20), 40},
      {L"rgb.jp2", kImageJp2, codectest::Gradient24(30, 20), 2},
      {L"rgb.j2c", kImageJpc, codectest::Gradient24(30, 20), 2},
      {L"grey.jp2", kImageJp2, codectest::Grey8(30, 20), 2},
  };
  for (const Case& c : cases) {
    const std::string name = platform::ToUtf8(c.name);
    if (!ImageMagickReadsBack(name.substr(name.rfind('.') + 1))) {
      std::cout << "left out " << name << ": this ImageMagick does not read the format\n";
      continue;
    }
    // Saving works on a copy, which leaves c.picture as it was for the comparison below.
    CxImage picture = c.picture;
    const std::wstring path = folder_ / c.name;
    ASSERT_TRUE(picture.Save(path, c.type)) << picture.GetLastError();
    const Rgba magick = MagickPixels(path, folder_);
    CxImage reread;
    // Load is given the path alone, so it has to find the format without being told c.type.
    ASSERT_TRUE(reread.Load(path)) << reread.GetLastError();
    // Both read the file alike, and what they read is the picture written.
    EXPECT_LE(MaxDifference(magick, OurPixels(reread)), 1) << platform::ToUtf8(c.name);
    // The check above shows only that two decoders agree on the file, which they would also do if
    // the encoder had written wrong pixels. This one ties the file to the source picture.
    if (c.tolerance < 255) {
      EXPECT_LE(MaxDifference(magick, OurPixels(c.picture)), c.tolerance) << platform::ToUtf8(c.name);
    }
  }
}

// A palette picture of `bits` with a palette of `colours` entries (a grey ramp when
// `grey`): scattered indices, as dithering leaves them, or wide stripes, as in a drawing.
CxImage IndexPicture(uint32_t width, uint32_t height, uint32_t bits, uint32_t colours, bool grey, bool scattered) {
  CxImage picture;
  EXPECT_TRUE(picture.Create(width, height, bits));
  if (grey) picture.SetGrayPalette();
  for (uint32_t i = 0; i < colours && !grey; ++i) {
    // The products wrap to a byte, which spreads the entries out: i = 7 gives blue 259, stored as
    // 3, green 179 and red 77.
    picture.SetPaletteColor(static_cast<uint8_t>(i), {static_cast<uint8_t>(i * 37), static_cast<uint8_t>(200 - i * 3),
                                                      static_cast<uint8_t>(i * 11), 0});
  }
  // A fixed seed gives the same noise on every run.
  uint32_t state = 99;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      state = state * 1103515245 + 12345;
      // Noise comes from the upper half of the state, because the low bits of such a generator
      // repeat after short periods. Stripes step every 40 columns and every 30 rows: x = 80, y =
      // 30 gives 2 + 1 = 3, which is index 1 of two colours. The remainder keeps the index inside
      // the palette, so `colours` must be 1 to 256.
      const uint32_t value = scattered ? state >> 16 : (x / 40 + y / 30);
      picture.SetPixelIndex(x, y, static_cast<uint8_t>(value % colours));
    }
  }
  return picture;
}

// Every colour type and depth the PNG writer makes, with rows that deflate best
// Huffman-only (noise) and with matches (stripes and ramps), small enough to be deflated
// both ways and large enough to be judged by samples: ImageMagick reads the same pixels.
TEST_F(ImageMagickInterop, PngFilesOfEveryColourTypeShowTheSamePixels) {
  struct Case {
    const wchar_t* name;
    CxImage picture;
    // The values expected in the PNG header. Colour type 0 is grey, 2 RGB, 3 palette and 6 RGB
    // with alpha. The 2-bit cases start from 8-bit pictures of four colours, so they also require
    // the writer to pack indices more tightly than the picture holds them.
    int bitDepth, colourType;
  };
  const Case cases[] = {
      {L"palette1-noise.png", IndexPicture(1500, 400, 1, 2, false, true), 1, 3},
      {L"palette1-stripes.png", IndexPicture(1500, 400, 1, 2, false, false), 1, 3},
      {L"palette2-noise.png", IndexPicture(1500, 400, 8, 4, false, true), 2, 3},
      {L"palette2-stripes.png", IndexPicture(1500, 400, 8, 4, false, false), 2, 3},
      {L"palette4-noise.png", IndexPicture(1500, 400, 4, 16, false, true), 4, 3},
      {L"palette4-stripes.png", IndexPicture(1500, 400, 4, 16, false, false), 4, 3},
      {L"palette8-noise.png", IndexPicture(1500, 400, 8, 200, false, true), 8, 3},
      {L"palette8-stripes.png", IndexPicture(1500, 400, 8, 200, false, false), 8, 3},
      {L"grey-noise.png", IndexPicture(1500, 400, 8, 256, true, true), 8, 0},
      {L"grey-ramps.png", codectest::Grey8(1500, 400), 8, 0},
      {L"rgb-noise.png", codectest::Noise24(1500, 400), 8, 2},
      {L"rgb-ramps.png", codectest::Gradient24(1500, 400), 8, 2},
      {L"rgba-noise.png", WithAlpha(codectest::Noise24(1500, 400)), 8, 6},
      {L"rgba-ramps.png", WithAlpha(codectest::Gradient24(1500, 400)), 8, 6},
      {L"rgb-small.png", codectest::Noise24(7, 3), 8, 2},
  };
  for (const Case& c : cases) {
    const std::string name = platform::ToUtf8(c.name);
    if (!ImageMagickReadsBack(name.substr(name.rfind('.') + 1))) {
      std::cout << "left out " << name << ": this ImageMagick does not read the format\n";
      continue;
    }
    CxImage picture = c.picture;
    const std::wstring path = folder_ / c.name;
    ASSERT_TRUE(picture.Save(path, kImagePng)) << picture.GetLastError();
    const OutputBytes bytes = codectest::ReadBytes(path);
    // Guards the two reads below. The 8-byte signature, the chunk's length and type (8 bytes) and
    // the width and height (8 bytes) put the bit depth at offset 24 and the colour type at 25.
    ASSERT_GT(bytes.size(), 25u);
    EXPECT_EQ(bytes[24], c.bitDepth) << platform::ToUtf8(c.name);
    EXPECT_EQ(bytes[25], c.colourType) << platform::ToUtf8(c.name);
    EXPECT_EQ(MaxDifference(MagickPixels(path, folder_), OurPixels(c.picture)), 0) << platform::ToUtf8(c.name);
  }
}

// ImageMagick writes a picture in many forms; each loads here with the pixels
// ImageMagick reads back from the same file.
TEST_F(ImageMagickInterop, FilesImageMagickWritesLoadTheSame) {
  const CxImage gradient = WithAlpha(codectest::Gradient24(40, 24));
  const std::wstring rgba = folder_ / L"source.rgba";
  ASSERT_TRUE(codectest::WriteBytes(rgba, OurPixels(gradient)));
  // Raw RGBA has no header, so the size and depth must come before the file name and match the
  // gradient created above: 40 x 24 pixels of four bytes, 3840 in all.
  const std::string source = "-size 40x24 -depth 8 rgba:" + Quoted(rgba);
  struct Case {
    const wchar_t* name;
    const char* options;
    uint32_t type;
    // Allowed between the two readings of the same file. Neither is compared with the gradient,
    // since options such as -colors or JPEG compression change the pixels on purpose.
    int tolerance;
  };
  const Case cases[] = {
      {L"rgba.png", "", kImagePng, 0},
      {L"rgb.png", "-alpha off", kImagePng, 0},
      {L"rgb16.png", "-alpha off -depth 16", kImagePng, 1},
      {L"rgba16.png", "-depth 16", kImagePng, 1},
      {L"grey.png", "-alpha off -type Grayscale", kImagePng, 0},
      {L"grey-alpha.png", "-type GrayscaleAlpha", kImagePng, 0},
      {L"palette.png", "-alpha off -colors 200 -type Palette", kImagePng, 0},
      {L"interlaced.png", "-alpha off -interlace PNG", kImagePng, 0},
      {L"plain.tif", "-alpha off -compress None", kImageTif, 0},
      {L"lzw.tif", "-alpha off -compress LZW", kImageTif, 0},
      {L"zip.tif", "-compress Zip", kImageTif, 0},
      {L"jpeg.tif", "-alpha off -compress JPEG", kImageTif, 1},
      {L"rgb16.tif", "-alpha off -depth 16", kImageTif, 1},
      {L"grey.tif", "-alpha off -type Grayscale", kImageTif, 0},
      {L"palette.tif", "-alpha off -colors 100 -type Palette", kImageTif, 1},
      {L"bilevel.tif", "-alpha off -type Bilevel -compress Group4", kImageTif, 0},
      // Tiles go through libtiff's RGBA reader, whose premultiplied alpha would blur colour
      // where alpha is low: compared without alpha.
      {L"tiled.tif", "-alpha off -compress LZW -define tiff:tile-geometry=16x16", kImageTif, 0},
      {L"photo.jpg", "-alpha off", kImageJpg, 1},
      {L"grey.jpg", "-alpha off -type Grayscale", kImageJpg, 1},
      {L"progressive.jpg", "-alpha off -interlace JPEG", kImageJpg, 1},
      {L"cmyk.jpg", "-alpha off -colorspace CMYK", kImageJpg, 2},
      {L"photo.jp2", "-alpha off", kImageJp2, 1},
      {L"photo.j2c", "-alpha off", kImageJpc, 1},
      {L"alpha.jp2", "", kImageJp2, 1},
      {L"deep.jp2", "-alpha off -depth 16", kImageJp2, 1},
  };
  for (const Case& c : cases) {
    const std::wstring path = folder_ / c.name;
    // ImageMagick writes a JP2 file for the name ".j2c" unless asked for a code stream.
    const std::string format = c.type == kImageJpc ? "j2k:" : "";
    ASSERT_TRUE(RunQuietly("convert " + source + " " + c.options + " " + format + Quoted(path)))
        << platform::ToUtf8(c.name);
    CxImage image;
    ASSERT_TRUE(image.Load(path)) << platform::ToUtf8(c.name) << ": " << image.GetLastError();
    // Load was not told the type, so this checks that it recognised the format.
    EXPECT_EQ(image.GetType(), c.type) << platform::ToUtf8(c.name);
    EXPECT_LE(MaxDifference(MagickPixels(path, folder_), OurPixels(image)), c.tolerance) << platform::ToUtf8(c.name);
  }
}

TEST_F(ImageMagickInterop, MultiPageTiffGivesItsFirstPage) {
  const std::wstring path = folder_ / L"pages.tif";
  // The pages differ in both size and colour, so reading the second one, or mixing the two, fails
  // the checks below.
  ASSERT_TRUE(RunQuietly("convert -size 20x10 xc:red -size 30x40 xc:blue " + Quoted(path)));
  CxImage image;
  ASSERT_TRUE(image.Load(path)) << image.GetLastError();
  EXPECT_EQ(image.GetWidth(), 20u);
  EXPECT_EQ(image.GetHeight(), 10u);
  // Blue comes first in RgbQuad, so this is pure red, the colour of the first page.
  EXPECT_EQ(image.GetPixelColor(3, 3), (RgbQuad{0, 0, 255, 0}));
}

// The colour profile we write into JPEG (in one or several APP2 chunks), PNG and TIFF
// files is the one ImageMagick finds there.
TEST_F(ImageMagickInterop, ColourProfilesWeWriteReadTheSame) {
  CxImage photo;
  ASSERT_TRUE(photo.Load(codectest::DataFile(L"profile/photo.jpg"))) << photo.GetLastError();
  const OutputBytes profile = photo.GetIccProfile();
  // With an empty profile the comparisons below would prove nothing.
  ASSERT_FALSE(profile.empty());
  // A private tag makes the profile need three APP2 chunks.
  OutputBytes large = profile;
  large.resize(profile.size() + 140000, 0);
  // An ICC profile begins with its own size as four big-endian bytes, which must follow the
  // enlargement. A size of 140560 would be stored as 0, 2, 37, 16.
  for (int i = 0; i < 4; ++i) large[i] = static_cast<uint8_t>(large.size() >> (24 - 8 * i));
  struct Case {
    const wchar_t* name;
    uint32_t type;
    const OutputBytes* profile;
  };
  const Case cases[] = {
      {L"photo.jpg", kImageJpg, &profile},
      {L"photo.png", kImagePng, &profile},
      {L"photo.tif", kImageTif, &profile},
      {L"large.jpg", kImageJpg, &large},
  };
  for (const Case& c : cases) {
    // Each case starts from the photo as loaded, so no profile set for an earlier case carries
    // over.
    CxImage picture = photo;
    picture.SetIccProfile(*c.profile);
    const std::wstring path = folder_ / c.name;
    ASSERT_TRUE(picture.Save(path, c.type)) << picture.GetLastError();
    const std::wstring extracted = folder_ / L"extracted.icc";
    // The icc: prefix makes convert write out just the embedded profile. A failure ends the test
    // here, before the extracted.icc of an earlier case could be taken for this one's.
    ASSERT_TRUE(RunQuietly("convert " + Quoted(path) + " icc:" + Quoted(extracted))) << platform::ToUtf8(c.name);
    EXPECT_EQ(codectest::ReadBytes(extracted), *c.profile) << platform::ToUtf8(c.name);
  }
}

}  // namespace

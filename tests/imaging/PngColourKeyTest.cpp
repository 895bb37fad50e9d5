// PNG files whose transparency is a transparency chunk: a colour key of a greyscale or
// RGB file at any depth, or the alpha of palette entries. Each decodes to the colours and
// alpha libpng itself gives when it turns the chunk into an alpha channel, whatever the
// interlacing or gamma and colour chunks, and keeps its transparency through the writers
// that can store it.
#include <gtest/gtest.h>

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "imaging/formats/Codecs.h"

namespace {

using codecs::OutputBytes;
using Rgba = std::array<uint8_t, 4>;

// Pixels as red, green, blue, alpha, top row first.
struct RgbaPixels {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<Rgba> pixels;
  const Rgba& At(uint32_t x, uint32_t y) const { return pixels[size_t{y} * width + x]; }
};

struct MemoryFile {
  const OutputBytes* bytes;
  size_t position;
};

void ReadFromMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<MemoryFile*>(png_get_io_ptr(png));
  if (length > file->bytes->size() - file->position) png_error(png, "truncated");
  std::memcpy(data, file->bytes->data() + file->position, length);
  file->position += length;
}

// libpng's own reading: palette and low-depth grey expanded, the transparency chunk turned
// into alpha on the samples as stored, then 16 bits cut to 8 and an opaque alpha added
// where the file has none. No gamma or colour conversion.
bool ReadWithLibpng(const OutputBytes& bytes, RgbaPixels& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  MemoryFile file{&bytes, 0};
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &file, ReadFromMemory);
  png_read_info(png, info);
  png_set_palette_to_rgb(png);
  png_set_expand_gray_1_2_4_to_8(png);
  png_set_tRNS_to_alpha(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.pixels.assign(size_t{out.width} * out.height, Rgba{});
  if (png_get_rowbytes(png, info) != size_t{out.width} * 4) png_error(png, "not RGBA rows");
  for (uint32_t y = 0; y < out.height; ++y) rows.push_back(out.pixels[size_t{y} * out.width].data());
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// A picture's pixels as they show.
RgbaPixels PixelsOf(const CxImage& image) {
  RgbaPixels out{image.GetWidth(), image.GetHeight(), {}};
  for (uint32_t y = 0; y < out.height; ++y) {
    const uint32_t row = out.height - 1 - y;
    for (uint32_t x = 0; x < out.width; ++x) {
      const RgbQuad colour = image.GetPixelColor(x, row);
      out.pixels.push_back({colour.red, colour.green, colour.blue, codectest::ShownAlpha(image, x, row)});
    }
  }
  return out;
}

// Where two pictures differ: none, or the first pixel that does.
std::string FirstDifference(const RgbaPixels& actual, const RgbaPixels& expected, bool colourOfClearPixels) {
  if (actual.width != expected.width || actual.height != expected.height) return "sizes differ";
  for (uint32_t y = 0; y < actual.height; ++y) {
    for (uint32_t x = 0; x < actual.width; ++x) {
      Rgba a = actual.At(x, y);
      Rgba e = expected.At(x, y);
      if (!colourOfClearPixels && a[3] == 0 && e[3] == 0) continue;
      if (a != e) {
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a[0]) + " " +
               std::to_string(a[1]) + " " + std::to_string(a[2]) + " alpha " + std::to_string(a[3]) +
               ", expected " + std::to_string(e[0]) + " " + std::to_string(e[1]) + " " + std::to_string(e[2]) +
               " alpha " + std::to_string(e[3]);
      }
    }
  }
  return "";
}

bool AnyClear(const RgbaPixels& picture) {
  for (const Rgba& pixel : picture.pixels) {
    if (pixel[3] == 0) return true;
  }
  return false;
}

enum class Shows { kAlphaPlane, kTransparentIndex, kPaletteAlpha, kOpaque };

struct KeyedFile {
  const wchar_t* name;
  uint16_t bpp;
  Shows transparency;
  int32_t transIndex = -1;
};

// The reference suite's files with a transparency chunk, its opaque twins, and the
// layouts it lacks (colour-key/make-files.py).
constexpr KeyedFile kKeyedFiles[] = {
    {L"ftbbn0g01.png", 1, Shows::kTransparentIndex, 0},  // 1-bit grey: the level is the index
    {L"ftbbn0g02.png", 4, Shows::kTransparentIndex, 0},  // 2-bit grey
    {L"ftbbn0g04.png", 4, Shows::kTransparentIndex, 15},  // 4-bit grey
    {L"colour-key/grey-8-gamma.png", 8, Shows::kTransparentIndex, 64},
    {L"ftbwn0g16.png", 24, Shows::kAlphaPlane},  // 16-bit grey: levels cut to 8 bits could merge
    {L"colour-key/grey-16-srgb.png", 24, Shows::kAlphaPlane},
    {L"ftbrn2c08.png", 24, Shows::kAlphaPlane},  // 8-bit RGB
    {L"ftbbn2c16.png", 24, Shows::kAlphaPlane},  // 16-bit RGB
    {L"ftbgn2c16.png", 24, Shows::kAlphaPlane},
    {L"colour-key/rgb-16-profile.png", 24, Shows::kAlphaPlane},
    {L"wild/transparent-colour-16.png", 24, Shows::kAlphaPlane},
    {L"iftbbn0g04.png", 4, Shows::kTransparentIndex, 15},  // interlaced
    {L"iftbwn0g16.png", 24, Shows::kAlphaPlane},
    {L"colour-key/grey-2-interlaced.png", 4, Shows::kTransparentIndex, 2},
    {L"colour-key/rgb-8-interlaced.png", 24, Shows::kAlphaPlane},
    {L"colour-key/rgb-16-gamma-interlaced.png", 24, Shows::kAlphaPlane},
    {L"colour-key/rgb-8-unused-key.png", 24, Shows::kAlphaPlane},
    {L"ftbbn3p08.png", 8, Shows::kTransparentIndex, 0},  // palette, entry 0 transparent
    {L"ftbgn3p08.png", 8, Shows::kTransparentIndex, 0},
    {L"ftbwn3p08.png", 8, Shows::kTransparentIndex, 0},
    {L"ftbyn3p08.png", 8, Shows::kTransparentIndex, 0},
    {L"ftp1n3p08.png", 8, Shows::kTransparentIndex, 0},
    {L"iftbbn3p08.png", 8, Shows::kTransparentIndex, 0},
    {L"colour-key/palette-2-alpha-levels.png", 4, Shows::kPaletteAlpha},
    {L"ftp0n0g08.png", 8, Shows::kOpaque},  // no transparency chunk
    {L"ftp0n2c08.png", 24, Shows::kOpaque},
    {L"ftp0n3p08.png", 8, Shows::kOpaque},
};

CxImage DecodeFile(const std::wstring& name) {
  CxImage image;
  EXPECT_TRUE(codecs::DecodePng(codectest::ReadBytes(codectest::DataFile(name)), image)) << image.GetLastError();
  return image;
}

TEST(PngColourKey, TransparencyChunkGivesLibpngsAlpha) {
  for (const KeyedFile& file : kKeyedFiles) {
    SCOPED_TRACE(std::wstring(file.name));
    const OutputBytes bytes = codectest::ReadBytes(codectest::DataFile(file.name));
    RgbaPixels expected;
    ASSERT_TRUE(ReadWithLibpng(bytes, expected));
    const CxImage image = DecodeFile(file.name);
    EXPECT_EQ(image.GetBpp(), file.bpp);
    EXPECT_EQ(image.AlphaIsValid(), file.transparency == Shows::kAlphaPlane);
    EXPECT_EQ(image.GetTransIndex(), file.transIndex);
    EXPECT_EQ(image.AlphaPaletteIsEnabled(), file.transparency == Shows::kPaletteAlpha);
    EXPECT_EQ(FirstDifference(PixelsOf(image), expected, true), "");
  }
}

// The reference itself: every keyed file has transparent pixels, except the one whose key
// no pixel has, and the files without a chunk have none.
TEST(PngColourKey, KeyedFilesHaveTransparentPixels) {
  for (const KeyedFile& file : kKeyedFiles) {
    SCOPED_TRACE(std::wstring(file.name));
    RgbaPixels pixels;
    ASSERT_TRUE(ReadWithLibpng(codectest::ReadBytes(codectest::DataFile(file.name)), pixels));
    const bool unusedKey = std::wstring(file.name).find(L"unused-key") != std::wstring::npos;
    EXPECT_EQ(AnyClear(pixels), file.transparency != Shows::kOpaque && !unusedKey);
  }
}

// PNG stores the alpha as it is; GIF makes one colour transparent where the alpha is 0
// (its pictures only show or hide a pixel).
TEST(PngColourKey, WritersThatStoreTransparencyKeepIt) {
  struct Writer {
    const char* name;
    codectest::Encoder encode;
    bool (*decode)(codecs::FileBytes, CxImage&);
    bool partialAlpha;
    bool colourOfClearPixels;
  };
  const Writer writers[] = {
      {"PNG", codecs::EncodePng, codecs::DecodePng, true, true},
      {"GIF", codecs::EncodeGif, codecs::DecodeGif, false, false},
  };
  for (const KeyedFile& file : kKeyedFiles) {
    SCOPED_TRACE(std::wstring(file.name));
    const CxImage image = DecodeFile(file.name);
    const RgbaPixels read = PixelsOf(image);
    for (const Writer& writer : writers) {
      if (file.transparency == Shows::kPaletteAlpha && !writer.partialAlpha) continue;
      SCOPED_TRACE(writer.name);
      const CxImage written = codectest::Decode(writer.decode, codectest::Encode(writer.encode, image));
      EXPECT_EQ(FirstDifference(PixelsOf(written), read, writer.colourOfClearPixels), "");
    }
  }
}

}  // namespace

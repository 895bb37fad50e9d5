// The PNG writer against libpng: for every kind of picture, the chunks of the file and
// its filtered rows are the ones libpng writes for the same rows and settings.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "CodecTestSupport.h"
#include "imaging/formats/Codecs.h"

namespace {

using codecs::OutputBytes;
using codectest::ColourfulPalette;

// Each of the first three bytes is widened before its shift; promoted to a signed int instead, a
// top byte of 128 or more would not fit after the shift by 24.
uint32_t Big32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// A file taken apart: every chunk but the image data as type and data, and the image
// data inflated (empty unless it inflates, checksum included, to exactly the rows).
struct PngParts {
  // Kept in file order, so comparing two of these lists checks the order of the chunks as well as
  // their contents.
  std::vector<std::pair<std::string, OutputBytes>> chunks;
  OutputBytes filteredRows;
};

// Expects a whole PNG file whose first chunk is the header. Image data chunks are joined before
// inflating, so two files may split or compress the same rows differently and still give equal
// parts.
PngParts PartsOf(const OutputBytes& file) {
  PngParts parts;
  OutputBytes stream;
  // The 8-byte signature comes first; each chunk then has 12 bytes besides its data: length, type
  // and CRC. The CRC is stepped over here, not compared.
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = Big32(&file[at]);
    const std::string type(file.begin() + at + 4, file.begin() + at + 8);
    const OutputBytes data(file.begin() + at + 8, file.begin() + at + 8 + length);
    if (type == "IDAT") {
      stream.insert(stream.end(), data.begin(), data.end());
    } else {
      parts.chunks.emplace_back(type, data);
    }
    at += 12 + size_t{length};
  }
  // The header's data starts at 16, after the signature (8), the chunk length (4) and its type
  // (4). Width and height take four bytes each, which puts the bit depth at 24 and the colour type
  // at 25.
  const uint32_t width = Big32(&file[16]);
  const uint32_t height = Big32(&file[20]);
  // Samples per pixel, indexed by PNG colour type: grey 1, RGB 3, palette 1, grey with alpha 2,
  // RGBA 4. Types 1 and 5 do not exist and hold 0.
  const uint32_t channels[] = {1, 0, 3, 1, 2, 0, 4};
  // Bits are rounded up to whole bytes, plus one filter byte per row. A 4-bit picture of 1031 x 77
  // has 4124 bits a row, so 516 + 1 = 517 bytes, and 39809 in all.
  const size_t size = ((size_t{width} * file[24] * channels[file[25]] + 7) / 8 + 1) * height;
  // The spare byte exposes a stream that holds too much: with room for exactly the rows, one byte
  // more could not be told by its length.
  parts.filteredRows.resize(size + 1);
  uLongf length = static_cast<uLongf>(parts.filteredRows.size());
  if (uncompress(parts.filteredRows.data(), &length, stream.data(), static_cast<uLong>(stream.size())) != Z_OK ||
      length != size) {
    // The chunks are still returned; empty rows are the only sign of failure, so callers must
    // check for them.
    return {parts.chunks, {}};
  }
  parts.filteredRows.resize(length);
  return parts;
}

// Read position for ReadFrom. It starts behind the signature, which has to agree with the 8 bytes
// ReadStored tells libpng are already consumed.
struct Reader {
  const OutputBytes* file;
  size_t at = 8;
};

// libpng counts on getting exactly the bytes it asked for. png_error does not return: it jumps to
// the setjmp in ReadStored, so a short file ends as a false result.
void ReadFrom(png_structp png, png_bytep data, png_size_t length) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (length > reader->file->size() - reader->at) png_error(png, "truncated");
  std::memcpy(data, reader->file->data() + reader->at, length);
  reader->at += length;
}

void WriteTo(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<OutputBytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// The output is a vector, so there is nothing to flush. A null callback would not do, as libpng
// then falls back on its stdio flush, which takes the io pointer for a FILE.
void Flush(png_structp) {}

// 16,777,216, set for both reading and writing, because libpng's default limit of 1,000,000 would
// refuse the 2,000,000 x 1 picture.
constexpr png_uint_32 kMaxSide = 1u << 24;

// What libpng reads from a file without transforming it: the header, the rows as
// stored (unfiltered) and the chunks the writer sets.
struct StoredPng {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colourType = 0;
  std::vector<OutputBytes> rows;
  // These point into the buffers of rows, so rows must not be resized or reassigned once they are
  // filled in.
  std::vector<png_bytep> rowPointers;
  std::string profileName;
  OutputBytes profile;
  std::vector<png_color> palette;
  // May be shorter than the palette; PNG takes the entries beyond it as opaque.
  OutputBytes paletteAlpha;
  bool hasTransparentColour = false;
  png_color_16 transparentColour{};
  bool hasBackground = false;
  png_color_16 background{};
  png_uint_32 xPixelsPerUnit = 0;
  png_uint_32 yPixelsPerUnit = 0;
  // Stays -1 when the file has no pHYs chunk. Zero cannot mark that, being the valid value for an
  // unknown unit.
  int unit = -1;
};

// The order of the members matters: info is created from png. The destructor frees both on success
// and on error alike.
struct ReadHandles {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  ~ReadHandles() { png_destroy_read_struct(&png, &info, nullptr); }
};

struct WriteHandles {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  ~WriteHandles() { png_destroy_write_struct(&png, &info); }
};

// Everything fetched from info is copied, because libpng owns that memory and frees it when
// handles goes out of scope.
bool ReadStored(const OutputBytes& file, StoredPng& stored) {
  Reader reader{&file};
  ReadHandles handles;
  png_structp png = handles.png;
  png_infop info = handles.info;
  // libpng reports errors by jumping back here, where setjmp then returns nonzero. The handles are
  // made before this line, so the plain return still destroys them.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &reader, ReadFrom);
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);
  png_get_IHDR(png, info, &stored.width, &stored.height, &stored.bitDepth, &stored.colourType, nullptr, nullptr,
               nullptr);
  // No transformation is requested, so rows stay packed as in the file: 33 pixels of 1 bit take 5
  // bytes.
  stored.rows.assign(stored.height, OutputBytes(png_get_rowbytes(png, info)));
  for (OutputBytes& row : stored.rows) stored.rowPointers.push_back(row.data());
  png_read_image(png, stored.rowPointers.data());
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profileLength = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &profileLength) != 0) {
    stored.profileName = name;
    stored.profile.assign(profile, profile + profileLength);
  }
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &palette, &entries) != 0) stored.palette.assign(palette, palette + entries);
  png_bytep alpha = nullptr;
  int alphaCount = 0;
  png_color_16p transparent = nullptr;
  // The chunk's meaning depends on the colour type: alpha values for palette entries, or else a
  // single colour or grey level that counts as transparent.
  if (png_get_tRNS(png, info, &alpha, &alphaCount, &transparent) != 0) {
    if (stored.colourType == PNG_COLOR_TYPE_PALETTE) {
      stored.paletteAlpha.assign(alpha, alpha + alphaCount);
    } else {
      stored.hasTransparentColour = true;
      stored.transparentColour = *transparent;
    }
  }
  png_color_16p background = nullptr;
  stored.hasBackground = png_get_bKGD(png, info, &background) != 0;
  if (stored.hasBackground) stored.background = *background;
  png_get_pHYs(png, info, &stored.xPixelsPerUnit, &stored.yPixelsPerUnit, &stored.unit);
  return true;
}

// libpng's default filters, its image data stored.
bool WriteWithLibpng(StoredPng& stored, OutputBytes& file) {
  WriteHandles handles;
  png_structp png = handles.png;
  png_infop info = handles.info;
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &file, WriteTo, Flush);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  // Lets libpng warn and carry on where it would otherwise treat a recoverable oddity as an error
  // and jump out.
  png_set_benign_errors(png, 1);
  // Level 0 affects how the image data is packed, not which rows go in, and the rows are compared
  // after inflating.
  png_set_compression_level(png, 0);
  png_set_IHDR(png, info, stored.width, stored.height, stored.bitDepth, stored.colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // All of these must be set before png_write_info, which writes them. It also decides their order
  // in the file, so the order of the calls here does not show.
  if (!stored.profile.empty()) {
    png_set_iCCP(png, info, stored.profileName.c_str(), PNG_COMPRESSION_TYPE_BASE, stored.profile.data(),
                 static_cast<png_uint_32>(stored.profile.size()));
  }
  if (!stored.palette.empty()) png_set_PLTE(png, info, stored.palette.data(), static_cast<int>(stored.palette.size()));
  if (!stored.paletteAlpha.empty()) {
    png_set_tRNS(png, info, stored.paletteAlpha.data(), static_cast<int>(stored.paletteAlpha.size()), nullptr);
  } else if (stored.hasTransparentColour) {
    png_set_tRNS(png, info, nullptr, 0, &stored.transparentColour);
  }
  if (stored.hasBackground) png_set_bKGD(png, info, &stored.background);
  if (stored.unit >= 0) png_set_pHYs(png, info, stored.xPixelsPerUnit, stored.yPixelsPerUnit, stored.unit);
  png_write_info(png, info);
  png_write_image(png, stored.rowPointers.data());
  png_write_end(png, info);
  return true;
}

// The rows of `file` and the chunks the writer sets, written again by libpng; empty
// on any error.
OutputBytes WrittenByLibpng(const OutputBytes& file) {
  // Reading undoes the filters, so on writing libpng has to choose a filter for every row afresh.
  // That makes the result an independent reference for the filter choices in the given file, not a
  // copy of them.
  StoredPng stored;
  OutputBytes rewritten;
  if (!ReadStored(file, stored) || !WriteWithLibpng(stored, rewritten)) return {};
  return rewritten;
}

// The alpha values wrap at 256: at x = 40, y = 10 the sum 290 is stored as 34.
CxImage WithAlpha(CxImage picture) {
  EXPECT_TRUE(picture.AlphaCreate());
  for (uint32_t y = 0; y < picture.GetHeight(); ++y) {
    for (uint32_t x = 0; x < picture.GetWidth(); ++x) *picture.AlphaGetPointer(x, y) = static_cast<uint8_t>(x * 7 + y);
  }
  return picture;
}

// A 24-bit picture has no palette to look in, so its transparent colour is that of pixel (1, 1),
// which ensures that at least one pixel has it. Such a picture must be at least 2 x 2.
CxImage WithTransparentIndex(CxImage picture, int32_t index) {
  picture.SetTransIndex(index);
  picture.SetTransColor(picture.GetBpp() == 24 ? picture.GetPixelColor(1, 1) : picture.GetPaletteColor(uint8_t(index)));
  return picture;
}

// The alpha travels in the reserved byte of each palette entry and wraps at 256: entry 5 gets 250,
// entry 6 gets 300 - 256 = 44.
CxImage WithPaletteAlpha(CxImage picture) {
  for (uint32_t i = 0; i < picture.GetNumColors(); ++i) {
    RgbQuad entry = picture.GetPaletteColor(static_cast<uint8_t>(i));
    entry.reserved = static_cast<uint8_t>(i * 50);
    picture.SetPaletteColor(static_cast<uint8_t>(i), entry);
  }
  picture.AlphaPaletteEnable(true);
  return picture;
}

CxImage WithProfile(CxImage picture, const std::wstring& file) {
  picture.SetIccProfile(codectest::ReadBytes(codectest::DataFile(file)));
  picture.SetXDPI(300);
  return picture;
}

// Every colour type and depth the writer produces, with transparency, profiles, odd
// widths, single rows and columns (where libpng leaves out the filters that look up or
// left), rows too long to sample whole, and a row wider than libpng's own write limit.
TEST(PngWriter, ChunksAndFilteredRowsAreLibpngs) {
  struct Case {
    const char* name;
    CxImage picture;
    // When false, just the final pixel comparison is skipped; chunks and filtered rows are still
    // compared.
    bool readBackAsIs = true;  // transparency the reader blends is checked in PngCodecTest
  };
  const Case cases[] = {
      {"RGB, odd width", codectest::Noise24(37, 21)},
      {"RGB, one column", codectest::Gradient24(1, 300)},
      {"RGB, one row", codectest::Gradient24(301, 1)},
      {"RGB, one pixel", codectest::Noise24(1, 1)},
      {"RGB, sampled in bands", codectest::Gradient24(640, 400)},
      {"RGB, rows longer than a band", codectest::Gradient24(30000, 6)},
      {"RGB, 2,000,000 x 1", codectest::Gradient24(2000000, 1)},
      {"RGBA", WithAlpha(codectest::Gradient24(45, 33))},
      {"RGB with a transparent colour", WithTransparentIndex(codectest::Gradient24(40, 30), 0)},
      {"RGB with a profile", WithProfile(codectest::Gradient24(40, 30), L"profile/adobe-like.icc")},
      {"RGB with a profile known as sRGB", WithProfile(codectest::Gradient24(40, 30), L"profile/srgb-checksums.icc")},
      {"1-bit palette", codectest::PalettePicture(33, 17, 1, ColourfulPalette(2), 2)},
      {"2-bit palette from 8 bits", codectest::PalettePicture(41, 9, 8, ColourfulPalette(256), 3)},
      {"4-bit palette, odd width", codectest::PalettePicture(1031, 77, 4, ColourfulPalette(16), 10)},
      {"8-bit palette", codectest::PalettePicture(99, 50, 8, ColourfulPalette(256), 100)},
      {"palette with a transparent index",
       WithTransparentIndex(codectest::PalettePicture(9, 7, 8, ColourfulPalette(16), 5), 3)},
      {"palette with alpha", WithPaletteAlpha(codectest::PalettePicture(8, 8, 8, ColourfulPalette(16), 5)), false},
      {"palette with a profile",
       WithProfile(codectest::PalettePicture(20, 20, 8, ColourfulPalette(256), 40), L"display-p3.icc")},
      {"greyscale", codectest::Grey8(301, 41)},
      {"greyscale with a transparent level", WithTransparentIndex(codectest::Grey8(40, 30), 200), false},
  };
  for (const Case& c : cases) {
    const OutputBytes file = codectest::Encode(codecs::EncodePng, c.picture);
    const OutputBytes reference = WrittenByLibpng(file);
    // An empty reference means libpng failed to read or rewrite the file, and PartsOf must not be
    // given an empty file.
    ASSERT_FALSE(reference.empty()) << c.name;
    const PngParts ours = PartsOf(file);
    const PngParts libpngs = PartsOf(reference);
    EXPECT_EQ(ours.chunks, libpngs.chunks) << c.name;
    // Without this check, two streams that both failed to inflate would compare as equal empty
    // rows.
    ASSERT_FALSE(ours.filteredRows.empty()) << c.name;
    EXPECT_TRUE(ours.filteredRows == libpngs.filteredRows) << c.name;
    if (c.readBackAsIs) {
      EXPECT_EQ(codectest::MaxColourDifference(codectest::Decode(codecs::DecodePng, file), c.picture), 0) << c.name;
    }
  }
}

// A profile libpng knows as the published sRGB one brings the sRGB gamma and
// chromaticities around it, for decoders that do not read profiles.
TEST(PngWriter, KnownSrgbProfileBringsGammaAndChromaticities) {
  const OutputBytes file =
      codectest::Encode(codecs::EncodePng, WithProfile(codectest::Gradient24(8, 8), L"profile/srgb-checksums.icc"));
  std::vector<std::string> types;
  for (const auto& [type, data] : PartsOf(file).chunks) types.push_back(type);
  // The whole list is compared, so an extra, lacking or misplaced chunk fails the test. IDAT is
  // absent because PartsOf keeps image data apart.
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "gAMA", "iCCP", "cHRM", "bKGD", "pHYs", "IEND"}));
}

}  // namespace

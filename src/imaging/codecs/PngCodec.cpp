// PNG through libpng: every colour type in; palette, greyscale, RGB and RGBA files out,
// with the palette reduced without loss before it is written, and the filtered rows
// deflated by PngDeflate.
#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "imaging/PixelRows.h"
#include "imaging/Resolution.h"
#include "imaging/codecs/Codecs.h"
#include "imaging/codecs/DecodeLimits.h"
#include "imaging/codecs/IccProfile.h"
#include "imaging/codecs/PngDeflate.h"
#include "imaging/codecs/PngIdatStream.h"

namespace codecs {
namespace {

// --- Errors --------------------------------------------------------------------------
// libpng's error callback must not return: it keeps the message and jumps back to the
// setjmp of the phase under way. Warnings (benign errors included) are dropped.

struct PngErrors {
  char message[256] = "Error saving PNG file";
};

void ErrorCallback(png_structp png, png_const_charp message) {
  auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
  std::snprintf(errors->message, sizeof errors->message, "%s", message);
  png_longjmp(png, 1);
}

void WarningCallback(png_structp, png_const_charp) {}

constexpr uint8_t kSignatureLength = 8;
constexpr png_uint_32 kMaxSide = 1u << 24;
// libpng inflates compressed text and colour profile chunks without a limit of its own;
// the largest colour profiles and EXIF blocks stay far below this.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{16} << 20;
// libpng's buffer for the stored image data: the size of its IDAT chunks.
constexpr png_size_t kStoredBufferBytes = 1 << 16;

// --- Reading -------------------------------------------------------------------------

struct MemoryReader {
  FileBytes file;
  size_t position = 0;
};

void ReadCallback(png_structp png, png_bytep data, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > reader->file.size() - reader->position) png_error(png, "PNG file is truncated");
  std::memcpy(data, reader->file.data() + reader->position, length);
  reader->position += length;
}

// libpng allocates (and clears) a chunk's whole claimed length before it reads the chunk,
// so a few bytes claiming a 2 GB text chunk would take that much. Every chunk up to the
// end chunk must lie inside the file.
bool ChunksFitTheFile(FileBytes file) {
  constexpr size_t kChunkFrame = 12;  // length, type and checksum
  constexpr uint8_t kEnd[] = {'I', 'E', 'N', 'D'};
  size_t at = kSignatureLength;
  while (file.size() - at >= kChunkFrame) {
    const uint64_t length = png_get_uint_32(file.data() + at);
    if (length > file.size() - at - kChunkFrame) return false;
    if (std::memcmp(file.data() + at + 4, kEnd, sizeof kEnd) == 0) return true;
    at += kChunkFrame + length;
  }
  return at == file.size();
}

// The handles of one read, released whatever way the read ends.
struct PngReadHandles {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngErrors errors;
  MemoryReader reader;

  explicit PngReadHandles(FileBytes file) {
    reader.file = file;
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, ErrorCallback, WarningCallback);
    if (png != nullptr) info = png_create_info_struct(png);
    if (info != nullptr) {
      png_set_read_fn(png, &reader, ReadCallback);
      png_set_user_limits(png, kMaxSide, kMaxSide);
      png_set_chunk_malloc_max(png, kMaxChunkBytes);
    }
  }
  ~PngReadHandles() { png_destroy_read_struct(&png, &info, nullptr); }
  PngReadHandles(const PngReadHandles&) = delete;
  PngReadHandles& operator=(const PngReadHandles&) = delete;
};

// How the rows arrive after libpng's transformations.
enum class RowKind { kBgra, kBgr, kIndices, kUnpackedPairs };

struct PngLayout {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int colourType = 0;
  int bitDepth = 0;  // of the file, after 16 bits are cut to 8
  size_t fileRowBytes = 0;  // of the rows as the file stores them
  RowKind kind = RowKind::kBgr;
  size_t rowBytes = 0;
  // A palette file's transparency chunk as stored; blending the palette later changes
  // libpng's own copy.
  int paletteAlphaCount = 0;
  std::array<uint8_t, 256> paletteAlpha{};
};

// Transparency is blended onto the file's own background, else onto grey 192 (black
// for greyscale files). Palette files get their palette blended and keep their indices.
void BlendOntoBackground(png_structp png, png_infop info, bool greyscale, int bitDepth) {
  png_color_16p fileBackground = nullptr;
  if (png_get_bKGD(png, info, &fileBackground) != 0) {
    png_set_background(png, fileBackground, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
    return;
  }
  const png_uint_16 level = greyscale ? 0 : (bitDepth == 16 ? 192 * 257 : 192);
  png_color_16 background{};
  background.red = background.green = background.blue = level;
  background.gray = 0;
  png_set_background(png, &background, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
}

bool ReadPngHeader(PngReadHandles& handles, PngLayout& layout) {
  png_structp png = handles.png;
  png_infop info = handles.info;
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  int interlace = 0;
  png_get_IHDR(png, info, &layout.width, &layout.height, &layout.bitDepth, &layout.colourType, &interlace,
               nullptr, nullptr);
  layout.fileRowBytes = png_get_rowbytes(png, info);
  const bool alpha = (layout.colourType & PNG_COLOR_MASK_ALPHA) != 0;
  const bool colour = (layout.colourType & PNG_COLOR_MASK_COLOR) != 0;
  const bool palette = layout.colourType == PNG_COLOR_TYPE_PALETTE;
  png_bytep paletteAlpha = nullptr;
  if (palette && png_get_tRNS(png, info, &paletteAlpha, &layout.paletteAlphaCount, nullptr) != 0 &&
      paletteAlpha != nullptr) {
    layout.paletteAlphaCount = std::clamp(layout.paletteAlphaCount, 0, 256);
    std::copy_n(paletteAlpha, layout.paletteAlphaCount, layout.paletteAlpha.begin());
  } else {
    layout.paletteAlphaCount = 0;
  }
  if (alpha) {
    if (!colour) png_set_gray_to_rgb(png);
  } else if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) {
    BlendOntoBackground(png, info, !colour, layout.bitDepth);
  }
  png_set_strip_16(png);
  if (colour) png_set_bgr(png);
  if (layout.bitDepth == 2) png_set_packing(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  layout.bitDepth = std::min(layout.bitDepth, 8);
  layout.rowBytes = png_get_rowbytes(png, info);
  layout.kind = alpha                    ? RowKind::kBgra
                : colour && !palette     ? RowKind::kBgr
                : layout.bitDepth == 2   ? RowKind::kUnpackedPairs
                                         : RowKind::kIndices;
  return true;
}

bool ReadPngRows(PngReadHandles& handles, png_bytepp rows) {
  if (setjmp(png_jmpbuf(handles.png))) return false;
  png_read_image(handles.png, rows);
  png_read_end(handles.png, nullptr);
  return true;
}

void SetGreyLevels(CxImage& image, int bitDepth) {
  const uint32_t levels = 1u << bitDepth;
  for (uint32_t i = 0; i < levels; ++i) {
    const auto level = static_cast<uint8_t>(i * 255 / (levels - 1));
    image.SetPaletteColor(static_cast<uint8_t>(i), RgbQuad{level, level, level, 0});
  }
}

// The palette, with a transparency chunk either as one transparent entry (a single
// value 0 for entry 0) or as the entries' alpha in the reserved bytes.
void SetFilePalette(png_structp png, png_infop info, const PngLayout& layout, CxImage& image) {
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  for (int i = 0; i < count && i < 256; ++i) {
    image.SetPaletteColor(static_cast<uint8_t>(i), RgbQuad{colours[i].blue, colours[i].green, colours[i].red, 0});
  }
  if (layout.paletteAlphaCount == 0) return;
  if (layout.paletteAlphaCount == 1 && layout.paletteAlpha[0] == 0) {
    image.SetTransIndex(0);
    image.SetTransColor(image.GetPaletteColor(0));
    return;
  }
  RgbQuad* entries = image.GetPalette();
  for (uint32_t i = 0; i < image.GetNumColors(); ++i) {
    entries[i].reserved = static_cast<int>(i) < layout.paletteAlphaCount ? layout.paletteAlpha[i] : 255;
  }
  image.AlphaPaletteEnable(true);
}

void SetResolution(png_structp png, png_infop info, CxImage& image) {
  png_uint_32 x = 0;
  png_uint_32 y = 0;
  int unit = 0;
  // Without a unit the chunk only gives the pixel aspect ratio, not a resolution.
  if (png_get_pHYs(png, info, &x, &y, &unit) == 0 || unit != PNG_RESOLUTION_METER || x == 0 || y == 0) return;
  image.SetXDPI(static_cast<int32_t>(imaging::DotsPerInch(x)));
  image.SetYDPI(static_cast<int32_t>(imaging::DotsPerInch(y)));
}

void ApplyIccProfile(png_structp png, png_infop info, CxImage& image) {
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 length = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &length) == 0 || profile == nullptr) return;
  KeepIccProfile(image, {profile, length});
}

void StoreBgra(const uint8_t* source, CxImage& image, uint32_t row) {
  uint8_t* target = image.GetBits(row);
  uint8_t* alpha = image.AlphaGetPointer(0, row);
  for (uint32_t x = 0; x < image.GetWidth(); ++x, source += 4, target += 3) {
    std::memcpy(target, source, 3);
    alpha[x] = source[3];
  }
}

void StorePairs(const uint8_t* source, CxImage& image, uint32_t row) {
  uint8_t* target = image.GetBits(row);
  for (uint32_t x = 0; x < image.GetWidth(); ++x) imaging::WriteIndex(target, x, 4, source[x]);
}

// --- Writing -------------------------------------------------------------------------

// Everything the file will hold, worked out before libpng is called.
struct PngPlan {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int colourType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  std::vector<png_color> palette;
  std::vector<png_byte> paletteAlpha;
  bool transparentGrey = false;
  png_color_16 transparentColour{};
  png_color_16 background{};
  png_uint_32 xPixelsPerMetre = 0;
  png_uint_32 yPixelsPerMetre = 0;
  std::span<const uint8_t> iccProfile;
  size_t rowBytes = 0;
  // The rows from the top, after `height` bytes of room: libpng's filtered rows, one
  // byte longer each, come back into the same buffer from its start, and so never reach
  // a row that libpng has still to read.
  std::vector<uint8_t> pixels;

  void AllocateRows() { pixels.resize(height + rowBytes * height); }
  uint8_t* Row(uint32_t y) { return pixels.data() + height + y * rowBytes; }
};

png_uint_32 PixelsPerMetre(int32_t dpi) {
  return dpi <= 0 ? 0 : static_cast<png_uint_32>(imaging::PixelsPerMetre(dpi));
}

void PlanTrueColour(const CxImage& image, PngPlan& plan) {
  const bool transparentColour = image.GetTransIndex() >= 0;
  const bool alpha = image.AlphaIsValid() || transparentColour;
  const RgbQuad transparent = image.GetTransColor();
  const uint32_t channels = alpha ? 4 : 3;
  plan.colourType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  plan.rowBytes = size_t{plan.width} * channels;
  plan.AllocateRows();
  plan.background.red = plan.background.green = plan.background.blue = 255;
  if (transparentColour) {
    plan.background.red = transparent.red;
    plan.background.green = transparent.green;
    plan.background.blue = transparent.blue;
  }
  for (uint32_t y = 0; y < plan.height; ++y) {
    const uint32_t row = plan.height - 1 - y;
    const uint8_t* source = image.GetBits(row);
    const uint8_t* alphaRow = image.AlphaGetPointer(0, row);
    uint8_t* target = plan.Row(y);
    for (uint32_t x = 0; x < plan.width; ++x, source += 3, target += channels) {
      target[0] = source[2];
      target[1] = source[1];
      target[2] = source[0];
      if (!alpha) continue;
      uint8_t value = alphaRow != nullptr ? static_cast<uint8_t>(alphaRow[x] * image.AlphaGetMax() / 255) : 255;
      if (transparentColour && source[0] == transparent.blue && source[1] == transparent.green &&
          source[2] == transparent.red) {
        value = 0;
      }
      target[3] = value;
    }
  }
}

// Packs one value per pixel (rows from the top) into rows of `bitDepth` bits.
void PackRows(const std::vector<uint8_t>& values, PngPlan& plan) {
  plan.rowBytes = (size_t{plan.width} * plan.bitDepth + 7) / 8;
  plan.AllocateRows();
  const uint32_t perByte = 8 / plan.bitDepth;
  for (uint32_t y = 0; y < plan.height; ++y) {
    const uint8_t* source = values.data() + size_t{y} * plan.width;
    uint8_t* target = plan.Row(y);
    for (uint32_t x = 0; x < plan.width; ++x) {
      const uint32_t shift = 8 - plan.bitDepth * (x % perByte + 1);
      target[x / perByte] |= static_cast<uint8_t>(source[x] << shift);
    }
  }
}

// The greyscale form can mark one grey level fully transparent: it fits when every
// used entry with alpha is fully transparent, all of them share one level, and no
// opaque used entry has that level.
bool GreyTransparencyFits(const PngPlan& plan, const std::array<bool, 256>& used, int& transparentLevel) {
  transparentLevel = -1;
  for (size_t i = 0; i < plan.palette.size(); ++i) {
    if (!used[i] || i >= plan.paletteAlpha.size() || plan.paletteAlpha[i] == 255) continue;
    if (plan.paletteAlpha[i] != 0) return false;
    if (transparentLevel >= 0 && transparentLevel != plan.palette[i].red) return false;
    transparentLevel = plan.palette[i].red;
  }
  if (transparentLevel < 0) return true;
  for (size_t i = 0; i < plan.palette.size(); ++i) {
    const bool opaque = i >= plan.paletteAlpha.size() || plan.paletteAlpha[i] == 255;
    if (used[i] && opaque && plan.palette[i].red == transparentLevel) return false;
  }
  return true;
}

void PlanPalette(const CxImage& image, PngPlan& plan) {
  std::vector<RgbQuad> entries(image.GetPalette(), image.GetPalette() + image.GetNumColors());
  std::vector<uint8_t> indices(size_t{plan.width} * plan.height);
  for (uint32_t y = 0; y < plan.height; ++y) {
    const uint8_t* row = image.GetBits(plan.height - 1 - y);
    for (uint32_t x = 0; x < plan.width; ++x) indices[size_t{y} * plan.width + x] = imaging::ReadIndex(row, x, image.GetBpp());
  }

  // The transparent entry moves to index 0, where a one-entry transparency chunk marks it.
  const int32_t transparent = image.GetTransIndex();
  const bool hasTransparent = transparent >= 0 && static_cast<uint32_t>(transparent) < entries.size();
  if (hasTransparent && transparent != 0) {
    std::swap(entries[0], entries[transparent]);
    for (uint8_t& index : indices) {
      if (index == 0) {
        index = static_cast<uint8_t>(transparent);
      } else if (index == transparent) {
        index = 0;
      }
    }
  }

  // Entry 0 is the background, so it always counts as used.
  std::array<bool, 256> used{};
  used[0] = true;
  for (uint8_t index : indices) used[index] = true;
  size_t count = 1;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (used[i]) count = i + 1;
  }
  entries.resize(count);

  // A palette-alpha flag left on over a palette without alpha would hide every pixel.
  if (image.AlphaPaletteIsEnabled() && image.AlphaPaletteIsValid()) {
    for (const RgbQuad& entry : entries) plan.paletteAlpha.push_back(entry.reserved);
    if (hasTransparent) plan.paletteAlpha[0] = 0;
  } else if (hasTransparent) {
    plan.paletteAlpha.push_back(0);
  }
  for (const RgbQuad& entry : entries) plan.palette.push_back(png_color{entry.red, entry.green, entry.blue});

  plan.colourType = PNG_COLOR_TYPE_PALETTE;
  plan.bitDepth = image.GetBpp();
  if (count <= 16) plan.bitDepth = std::min(plan.bitDepth, count <= 2 ? 1 : count <= 4 ? 2 : 4);
  plan.background.index = 0;

  bool allGrey = true;
  for (size_t i = 0; i < plan.palette.size(); ++i) {
    const png_color& colour = plan.palette[i];
    if (used[i] && (colour.red != colour.green || colour.green != colour.blue)) allGrey = false;
  }
  int transparentLevel = -1;
  if (plan.bitDepth == 8 && allGrey && GreyTransparencyFits(plan, used, transparentLevel)) {
    plan.colourType = PNG_COLOR_TYPE_GRAY;
    for (uint8_t& index : indices) index = plan.palette[index].red;
    plan.transparentGrey = transparentLevel >= 0;
    plan.transparentColour.gray = static_cast<png_uint_16>(std::max(transparentLevel, 0));
    plan.palette.clear();
    plan.paletteAlpha.clear();
  }
  PackRows(indices, plan);
}

// The picture's colour profile goes along when it describes the pixels written: RGB for
// colour and palette files, grey for greyscale ones.
void PlanIccProfile(const CxImage& image, PngPlan& plan) {
  const bool colour = (plan.colourType & PNG_COLOR_MASK_COLOR) != 0;
  if (IccProfileFits(image.GetIccProfile(), colour)) plan.iccProfile = image.GetIccProfile();
}

void WriteCallback(png_structp png, png_bytep data, png_size_t length) {
  auto* splitter = static_cast<StoredIdatSplitter*>(png_get_io_ptr(png));
  bool written = false;
  try {
    written = splitter->Write({data, length});
  } catch (const std::bad_alloc&) {
  }
  if (!written) png_error(png, "Out of memory while saving PNG file");
}

void FlushCallback(png_structp) {}

struct PngWriteHandles {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngErrors errors;

  explicit PngWriteHandles(StoredIdatSplitter& splitter) {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, ErrorCallback, WarningCallback);
    if (png != nullptr) info = png_create_info_struct(png);
    if (info != nullptr) png_set_write_fn(png, &splitter, WriteCallback, FlushCallback);
  }
  ~PngWriteHandles() { png_destroy_write_struct(&png, &info); }
  PngWriteHandles(const PngWriteHandles&) = delete;
  PngWriteHandles& operator=(const PngWriteHandles&) = delete;
};

// libpng lays out the file and filters the rows; its image data is stored, not
// deflated, for the deflate step to take the filtered rows from it.
bool WritePng(PngWriteHandles& handles, PngPlan& plan, png_bytepp rows) {
  png_structp png = handles.png;
  png_infop info = handles.info;
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_compression_level(png, 0);
  png_set_compression_buffer_size(png, kStoredBufferBytes);
  png_set_IHDR(png, info, plan.width, plan.height, plan.bitDepth, plan.colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!plan.iccProfile.empty()) {
    // libpng refuses some profiles (a known faulty sRGB one among them): such a profile is
    // left out with a warning instead of failing the whole picture.
    png_set_benign_errors(png, 1);
    png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, plan.iccProfile.data(),
                 static_cast<png_uint_32>(plan.iccProfile.size()));
  }
  if (!plan.palette.empty()) png_set_PLTE(png, info, plan.palette.data(), static_cast<int>(plan.palette.size()));
  if (!plan.paletteAlpha.empty()) {
    png_set_tRNS(png, info, plan.paletteAlpha.data(), static_cast<int>(plan.paletteAlpha.size()), nullptr);
  } else if (plan.transparentGrey) {
    png_set_tRNS(png, info, nullptr, 0, &plan.transparentColour);
  }
  png_set_bKGD(png, info, &plan.background);
  if (plan.xPixelsPerMetre > 0 && plan.yPixelsPerMetre > 0) {
    png_set_pHYs(png, info, plan.xPixelsPerMetre, plan.yPixelsPerMetre, PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

// libpng writes the file with the rows filtered and stored; the deflate step then puts
// its own stream where the stored one was.
bool WritePlannedFile(PngPlan& plan, OutputBytes& out, std::string& error) {
  std::vector<png_bytep> rows(plan.height);
  for (png_uint_32 y = 0; y < plan.height; ++y) rows[y] = plan.Row(y);
  const size_t rowStride = plan.rowBytes + 1;  // the filter byte, then the samples
  StoredIdatSplitter splitter(out, plan.pixels);
  {
    PngWriteHandles handles(splitter);
    if (handles.info == nullptr || !WritePng(handles, plan, rows.data())) {
      error = handles.info == nullptr ? "Error saving PNG file" : handles.errors.message;
      return false;
    }
  }
  if (!splitter.Complete()) {
    error = "Error saving PNG file";
    return false;
  }
  bool deflated = false;
  try {
    IdatChunkSink sink(out, splitter.IdatOffset(), splitter.Rows().size());
    deflated = DeflatePngRows(splitter.Rows(), rowStride, sink);
  } catch (const std::bad_alloc&) {
  }
  if (!deflated) error = "Out of memory while saving PNG file";
  return deflated;
}

}  // namespace

bool IsPngFile(FileBytes file) {
  return file.size() >= kSignatureLength && png_sig_cmp(file.data(), 0, kSignatureLength) == 0;
}

bool DecodePng(FileBytes file, CxImage& image) {
  if (!IsPngFile(file)) return DecodeFailure(image, "Not a PNG file");
  if (!ChunksFitTheFile(file)) return DecodeFailure(image, "PNG file is truncated");
  PngReadHandles handles(file);
  if (handles.info == nullptr) return DecodeFailure(image, "Out of memory while reading PNG file");
  PngLayout layout;
  if (!ReadPngHeader(handles, layout)) return DecodeFailure(image, handles.errors.message);

  // The rows as stored, each with its filter byte, must come out of the file's deflate data.
  const uint64_t storedBytes = (uint64_t{layout.fileRowBytes} + 1) * layout.height;
  if (!CheckClaimedSize(image, "PNG", layout.width, layout.height, storedBytes, file.size(),
                        kMaxDeflateBytesPerByte)) {
    return false;
  }
  const bool trueColour = layout.kind == RowKind::kBgra || layout.kind == RowKind::kBgr;
  if (!CreateDecodedPicture(image, "PNG", layout.width, layout.height, trueColour ? 24 : layout.bitDepth,
                            kImagePng)) {
    return false;
  }
  if (layout.kind == RowKind::kBgra && !image.AlphaCreate()) return DecodeFailure(image, "PNG: out of memory");
  if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
    SetFilePalette(handles.png, handles.info, layout, image);
  } else if (!trueColour) {
    SetGreyLevels(image, layout.bitDepth);
  }
  SetResolution(handles.png, handles.info, image);
  ApplyIccProfile(handles.png, handles.info, image);

  // Rows that fit the picture's own layout are read in place; the others go through a
  // buffer and are converted.
  const bool direct = layout.kind == RowKind::kBgr || layout.kind == RowKind::kIndices;
  if (layout.rowBytes == 0 || (direct && layout.rowBytes > image.GetEffWidth())) {
    return DecodeFailure(image, "PNG: unexpected row size");
  }
  std::vector<uint8_t> buffer(direct ? 0 : layout.rowBytes * layout.height);
  std::vector<png_bytep> rows(layout.height);
  for (png_uint_32 y = 0; y < layout.height; ++y) {
    rows[y] = direct ? image.GetBits(layout.height - 1 - y) : buffer.data() + y * layout.rowBytes;
  }
  if (!ReadPngRows(handles, rows.data())) return DecodeFailure(image, handles.errors.message);
  if (!direct) {
    for (png_uint_32 y = 0; y < layout.height; ++y) {
      const uint32_t row = layout.height - 1 - y;
      if (layout.kind == RowKind::kBgra) {
        StoreBgra(rows[y], image, row);
      } else {
        StorePairs(rows[y], image, row);
      }
    }
  }
  return true;
}

bool EncodePng(const CxImage& image, OutputBytes& out, std::string& error) {
  if (!RequirePicture(image, error)) return false;
  PngPlan plan;
  plan.width = image.GetWidth();
  plan.height = image.GetHeight();
  plan.xPixelsPerMetre = PixelsPerMetre(image.GetXDPI());
  plan.yPixelsPerMetre = PixelsPerMetre(image.GetYDPI());
  if (image.GetBpp() == 24) {
    PlanTrueColour(image, plan);
  } else {
    PlanPalette(image, plan);
  }
  PlanIccProfile(image, plan);
  const size_t start = out.size();
  if (WritePlannedFile(plan, out, error)) return true;
  out.resize(start);
  return false;
}

}  // namespace codecs

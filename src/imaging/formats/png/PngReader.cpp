// PNG read through libpng: every colour type, depth and interlacing. The writer is
// PngWriter.cpp.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "imaging/picture/PixelRows.h"
#include "imaging/picture/Resolution.h"
#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"
#include "imaging/formats/png/PngAnimation.h"
#include "imaging/formats/png/PngMetadata.h"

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
  int transparentLevel = -1;  // of a greyscale file kept as levels
};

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
  // A transparency chunk of a greyscale or RGB file names one colour as transparent, in
  // the file's own sample values. Grey of up to 8 bits keeps its levels as indices, and
  // that level becomes the transparent index. Deeper grey and RGB get an alpha sample
  // from libpng, which matches the key on the samples as stored, before the cut to 8
  // bits; the picture keeps that alpha as it keeps a file's own.
  png_color_16p key = nullptr;
  const bool keyed = !palette && !alpha && png_get_tRNS(png, info, nullptr, nullptr, &key) != 0 && key != nullptr;
  const bool keyAsAlpha = keyed && (colour || layout.bitDepth == 16);
  if (keyAsAlpha) png_set_tRNS_to_alpha(png);
  if (keyed && !keyAsAlpha && key->gray < (1u << layout.bitDepth)) layout.transparentLevel = key->gray;
  const bool rowsHaveAlpha = alpha || keyAsAlpha;
  if (rowsHaveAlpha && !colour) png_set_gray_to_rgb(png);
  png_set_strip_16(png);
  if (colour) png_set_bgr(png);
  if (layout.bitDepth == 2) png_set_packing(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  layout.bitDepth = std::min(layout.bitDepth, 8);
  layout.rowBytes = png_get_rowbytes(png, info);
  layout.kind = rowsHaveAlpha            ? RowKind::kBgra
                : colour && !palette     ? RowKind::kBgr
                : layout.bitDepth == 2   ? RowKind::kUnpackedPairs
                                         : RowKind::kIndices;
  return true;
}

bool ReadPngRows(PngReadHandles& handles, png_bytepp rows) {
  if (setjmp(png_jmpbuf(handles.png))) return false;
  png_read_image(handles.png, rows);
  // Metadata chunks may follow the image data.
  png_read_end(handles.png, handles.info);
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
void SetFilePalette(png_structp png, png_infop info, CxImage& image) {
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  for (int i = 0; i < count && i < 256; ++i) {
    image.SetPaletteColor(static_cast<uint8_t>(i), RgbQuad{colours[i].blue, colours[i].green, colours[i].red, 0});
  }
  png_bytep alpha = nullptr;
  int alphaCount = 0;
  if (png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) == 0 || alpha == nullptr || alphaCount <= 0) return;
  alphaCount = std::min(alphaCount, 256);
  if (alphaCount == 1 && alpha[0] == 0) {
    image.SetTransIndex(0);
    image.SetTransColor(image.GetPaletteColor(0));
    return;
  }
  RgbQuad* entries = image.GetPalette();
  for (uint32_t i = 0; i < image.GetNumColors(); ++i) {
    entries[i].reserved = static_cast<int>(i) < alphaCount ? alpha[i] : 255;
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
  image.SetIccProfile(std::vector<uint8_t>(profile, profile + length));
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

}  // namespace

bool IsPngFile(const FileHead& head) {
  const FileBytes file = head.Bytes();
  return file.size() >= kSignatureLength && png_sig_cmp(file.data(), 0, kSignatureLength) == 0;
}

bool DecodePng(FileBytes file, CxImage& image) { return DecodePngWith(file, LoadOptions(), image); }

bool DecodePngWith(FileBytes file, const LoadOptions& options, CxImage& image) {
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
    SetFilePalette(handles.png, handles.info, image);
  } else if (!trueColour) {
    SetGreyLevels(image, layout.bitDepth);
    if (layout.transparentLevel >= 0) {
      image.SetTransIndex(layout.transparentLevel);
      image.SetTransColor(image.GetPaletteColor(static_cast<uint8_t>(layout.transparentLevel)));
    }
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
  image.SetMetadata(ReadPngMetadata(handles.png, handles.info));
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
  return !options.KeepsFurtherFrames(kImagePng) || ReadPngAnimation(file, image);
}

}  // namespace codecs

// BMP files: a 14-byte file header in front of a device-independent bitmap. The bitmap
// reader here is shared with icons and cursors (DibReader.h).
#include <algorithm>
#include <bit>
#include <limits>

#include "imaging/picture/ByteOrder.h"
#include "imaging/picture/Resolution.h"
#include "imaging/formats/common/ByteReader.h"
#include "imaging/formats/common/ByteWriter.h"
#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"
#include "imaging/formats/bmp/DibReader.h"

namespace codecs {
namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;  // OS/2 1.x: 16-bit sizes, 3-byte palette entries
constexpr uint32_t kOs2HeaderSize = 64;   // OS/2 2.x: no colour masks in the header

// Values not listed here end in CheckLayout's default branch and are refused.
enum Compression : uint32_t {
  kCompressionNone = 0,
  kCompressionRle8 = 1,
  kCompressionRle4 = 2,
  kCompressionBitFields = 3,
  kCompressionAlphaBitFields = 6,
};

// ReadDibHeader fills this from the file, and CheckLayout may then replace the masks. A 12-byte
// header has no fields for compression, resolution or colour counts, so the defaults stand:
// uncompressed, bottom-up, and 96 dpi once DotsPerInch sees the 0.
struct DibHeader {
  uint32_t size = 0;
  int64_t width = 0;
  int64_t height = 0;  // of the colour picture (an icon's doubled height is halved)
  bool topDown = false;
  uint16_t bits = 0;
  uint32_t compression = kCompressionNone;
  int32_t xPelsPerMetre = 0;
  int32_t yPelsPerMetre = 0;
  uint32_t coloursUsed = 0;
  uint32_t coloursImportant = 0;
  uint32_t masks[4] = {};  // red, green, blue, alpha
  // Becomes 3 for the 12-byte header; palette offsets and counts in DecodeDib depend on it.
  uint32_t paletteEntrySize = 4;
  size_t paletteOffset = 0;
};

bool IsInfoHeaderSize(uint32_t size) {
  // Sizes from 52 up, except 64, hold colour masks inside the header: three at 52, four from 56.
  // ReadDibHeader relies on this list to know which fields follow.
  return size == 40 || size == 52 || size == 56 || size == kOs2HeaderSize || size == 108 || size == 124;
}

// Reads the info header and any colour masks after it; false with a reason.
bool ReadDibHeader(const DibSource& source, DibHeader& header, std::string& reason) {
  ByteReader in(source.file);
  const std::string format = source.format;
  if (!in.Seek(source.headerOffset)) {
    reason = format + ": file is truncated";
    return false;
  }
  header.size = in.U32Le();
  if (header.size == kCoreHeaderSize) {
    header.width = in.U16Le();
    header.height = in.U16Le();
    in.U16Le();  // planes
    header.bits = in.U16Le();
    header.paletteEntrySize = 3;
  } else if (IsInfoHeaderSize(header.size)) {
    header.width = in.S32Le();
    const int32_t height = in.S32Le();
    in.U16Le();  // planes
    header.bits = in.U16Le();
    header.compression = in.U32Le();
    in.U32Le();  // image size, recomputed
    header.xPelsPerMetre = in.S32Le();
    header.yPelsPerMetre = in.S32Le();
    header.coloursUsed = in.U32Le();
    header.coloursImportant = in.U32Le();
    header.topDown = height < 0;
    // Widened before the sign is changed, because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    header.height = height < 0 ? -static_cast<int64_t>(height) : height;
    if (header.size != kOs2HeaderSize && header.size >= 52) {
      for (int i = 0; i < (header.size >= 56 ? 4 : 3); ++i) header.masks[i] = in.U32Le();
    }
  } else {
    // A size that could not be read also lands here, so the failure flag decides between a
    // truncated file and an unknown header.
    if (in.Failed()) {
      reason = format + ": file is truncated";
    } else {
      reason = format + ": unsupported bitmap header size " + std::to_string(header.size);
    }
    return false;
  }
  // Correct as it stands when the masks are part of the header; the 40-byte case below moves it
  // on. In a BMP file with a 40-byte header it is 14 + 40 = 54, or 66 after three masks.
  header.paletteOffset = source.headerOffset + header.size;
  // A 40-byte header keeps its masks right after it.
  if (header.size == 40 &&
      (header.compression == kCompressionBitFields || header.compression == kCompressionAlphaBitFields)) {
    in.Seek(header.paletteOffset);
    const int count = header.compression == kCompressionAlphaBitFields ? 4 : 3;
    for (int i = 0; i < count; ++i) header.masks[i] = in.U32Le();
    header.paletteOffset += 4 * count;
  }
  if (in.Failed()) {
    reason = format + ": file is truncated";
    return false;
  }
  // Halved after the sign is gone, so a stated 64 gives 32 rows of colour. A stated height of 1
  // becomes 0, which DecodeDib refuses.
  if (source.iconImage) header.height /= 2;
  return true;
}

// Checks the bit count and compression against each other.
bool CheckLayout(const DibSource& source, DibHeader& header, std::string& reason) {
  const std::string format = source.format;
  const bool palette = header.bits == 1 || header.bits == 4 || header.bits == 8;
  const bool direct = header.bits == 16 || header.bits == 24 || header.bits == 32;
  if (!palette && !direct) {
    reason = format + ": unsupported bit count " + std::to_string(header.bits);
    return false;
  }
  bool supported = false;
  switch (header.compression) {
    case kCompressionNone:
      supported = true;
      break;
    case kCompressionRle8:
      // DecodeRunLengthRows fills rows only from the bottom up and DecodeDib returns straight
      // after it, without looking for an AND mask. Top-down and icon bitmaps are therefore refused
      // here.
      supported = header.bits == 8 && !header.topDown && !source.iconImage;
      break;
    case kCompressionRle4:
      supported = header.bits == 4 && !header.topDown && !source.iconImage;
      break;
    case kCompressionBitFields:
    case kCompressionAlphaBitFields:
      // Masks apply only to pixels that CopyRows loads as one 16-bit or 32-bit number; 24-bit rows
      // are copied as they are.
      supported = (header.bits == 16 || header.bits == 32) && header.size != kOs2HeaderSize;
      break;
    default:
      break;
  }
  if (!supported) {
    reason = format + ": unsupported compression " + std::to_string(header.compression) + " at " +
             std::to_string(header.bits) + " bits";
    return false;
  }
  // Uncompressed bitmaps get the fixed masks even if a longer header brought its own. After this,
  // CopyRows can treat 16 and 32 bits alike, with or without masks in the file.
  if (header.compression == kCompressionNone || header.size == kOs2HeaderSize) {
    // Direct colours without masks: 5-5-5 for 16 bits, 8-8-8 (icons: with alpha) for 32.
    if (header.bits == 16) {
      header.masks[0] = 0x7C00;
      header.masks[1] = 0x03E0;
      header.masks[2] = 0x001F;
      header.masks[3] = 0;
    } else if (header.bits == 32) {
      header.masks[0] = 0x00FF0000;
      header.masks[1] = 0x0000FF00;
      header.masks[2] = 0x000000FF;
      header.masks[3] = source.iconImage ? 0xFF000000 : 0;
    }
  }
  return true;
}

// One colour channel of a masked pixel, scaled to 8 bits.
uint8_t MaskedChannel(uint32_t pixel, uint32_t mask) {
  // The mask is moved down to bit 0 and its largest value becomes 255. With mask 0x7C00 the shift
  // is 10 and the maximum 31, so pixel 0x4000 has the value 16 and gives 16 * 255 / 31 = 131. An
  // empty mask returns early, as the division would be by zero. The 64-bit types keep value * 255
  // from overflowing with wide masks.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const uint64_t maximum = mask >> shift;
  const uint64_t value = (pixel & mask) >> shift;
  return static_cast<uint8_t>(value * 255 / maximum);
}

int32_t DotsPerInch(int32_t pelsPerMetre) {
  // Zero or negative means the file states no usable resolution.
  if (pelsPerMetre <= 0) return 96;
  return static_cast<int32_t>(imaging::DotsPerInch(pelsPerMetre));
}

// Run-length rows (RLE8 or RLE4), bottom row first. Runs past the right edge are cut.
bool DecodeRunLengthRows(ByteReader& in, bool fourBit, CxImage& image) {
  const uint64_t width = image.GetWidth();
  const uint64_t height = image.GetHeight();
  uint64_t x = 0;
  uint64_t y = 0;
  auto put = [&](uint8_t index) {
    if (x < width && y < height) image.SetPixelIndex(static_cast<int64_t>(x), static_cast<int64_t>(y), index);
    ++x;
  };
  // Pixels do not wrap to the next row: only an end of line or a delta raises y. The loop also
  // ends once y passes the top row, so a missing end-of-bitmap code is accepted then, while data
  // that stops earlier returns false.
  while (y < height) {
    if (in.Remaining() < 2) return false;
    const uint8_t count = in.U8();
    const uint8_t value = in.U8();
    if (count != 0) {
      // A four-bit run alternates two colours, high half first: count 5 with value 0x3A puts 3,
      // 10, 3, 10, 3.
      for (unsigned i = 0; i < count && x < width; ++i) put(fourBit ? (i % 2 ? value & 15 : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // delta
      // Skipped pixels keep what the new picture held. A move beyond the top row simply ends the
      // loop.
      x += in.U8();
      y += in.U8();
      if (in.Failed()) return false;
    } else {  // absolute run, padded to a 16-bit boundary
      // All bytes of the run are taken before any pixel is put, so cutting it at the right edge
      // leaves the reader at the next code. Five four-bit pixels take 3 bytes and one byte of
      // padding.
      const size_t bytes = fourBit ? (value + 1u) / 2 : value;
      const auto data = in.Bytes(bytes);
      if (data.empty()) return false;
      if (bytes % 2) in.Skip(1);
      for (unsigned i = 0; i < value && x < width; ++i) {
        put(fourBit ? (i % 2 ? data[i / 2] & 15 : data[i / 2] >> 4) : data[i]);
      }
    }
  }
  return true;
}

// Alpha values that are all 0 or all 255 carry no transparency: drop the plane.
void DropUninformativeAlpha(CxImage& image) {
  // Icons depend on this: with the plane gone, DecodeDib turns to the AND mask.
  if (!image.AlphaIsValid()) return;
  const size_t count = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
  const uint8_t* alpha = image.AlphaGetPointer();
  const bool allClear = std::all_of(alpha, alpha + count, [](uint8_t a) { return a == 0; });
  const bool allOpaque = std::all_of(alpha, alpha + count, [](uint8_t a) { return a == 255; });
  if (allClear || allOpaque) image.AlphaDelete();
}

// Uncompressed rows: palette and 24-bit rows are the picture's own layout; 16 and 32
// bits go through the masks.
void CopyRows(std::span<const uint8_t> pixels, uint64_t rowBytes, const DibHeader& header, CxImage& image) {
  const uint32_t width = image.GetWidth();
  const uint32_t height = image.GetHeight();
  // Without the row padding, which the last row in the file may lack. A 24-bit row 3 pixels wide
  // uses 9 bytes of its 12.
  const size_t usedBytes = (static_cast<size_t>(width) * header.bits + 7) / 8;
  // If the plane cannot be created, the colours are still read and the picture stays opaque.
  const bool alpha = header.bits == 32 && header.masks[3] != 0 && image.AlphaCreate();
  for (uint32_t i = 0; i < height; ++i) {
    // Picture row 0 is the bottom one, so the first stored row of a top-down bitmap goes to height
    // - 1.
    const uint32_t y = header.topDown ? height - 1 - i : i;
    const uint8_t* source = pixels.data() + i * rowBytes;
    uint8_t* target = image.GetBits(y);
    if (header.bits <= 8 || header.bits == 24) {
      std::copy_n(source, usedBytes, target);
      continue;
    }
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t pixel = header.bits == 16 ? imaging::LoadLe16(source + 2 * x) : imaging::LoadLe32(source + 4 * x);
      // The picture stores blue, green, red, while the masks are ordered red, green, blue.
      target[3 * x] = MaskedChannel(pixel, header.masks[2]);
      target[3 * x + 1] = MaskedChannel(pixel, header.masks[1]);
      target[3 * x + 2] = MaskedChannel(pixel, header.masks[0]);
      if (alpha) *image.AlphaGetPointer(x, y) = MaskedChannel(pixel, header.masks[3]);
    }
  }
  DropUninformativeAlpha(image);
}

// An icon's AND mask: a set bit makes the pixel transparent.
bool ApplyIconMask(std::span<const uint8_t> mask, CxImage& image) {
  const uint32_t width = image.GetWidth();
  const uint32_t height = image.GetHeight();
  // Mask rows have one bit per pixel and are padded to 4 bytes: 33 pixels take 8 bytes. The
  // leftmost pixel is the highest bit, so pixel 10 is bit 5 of byte 1.
  const uint64_t rowBytes = (static_cast<uint64_t>(width) + 31) / 32 * 4;
  bool anySet = false;
  // Looks for a set bit first, so that a mask without one adds no alpha plane.
  for (uint32_t y = 0; y < height && !anySet; ++y) {
    for (uint32_t x = 0; x < width && !anySet; ++x) anySet = (mask[y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
  }
  if (!anySet) return true;
  if (!image.AlphaCreate()) return false;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      if ((mask[y * rowBytes + x / 8] >> (7 - x % 8)) & 1) *image.AlphaGetPointer(x, y) = 0;
    }
  }
  return true;
}

}  // namespace

bool DecodeDib(const DibSource& source, CxImage& image) {
  const std::string format = source.format;
  DibHeader header;
  std::string reason;
  // The order matters: CheckLayout needs the fields just read, and the bit count it accepts keeps
  // the palette shift below in range.
  if (!ReadDibHeader(source, header, reason) || !CheckLayout(source, header, reason)) {
    return DecodeFailure(image, reason);
  }
  if (header.width <= 0 || header.height <= 0) {
    return DecodeFailure(image, format + ": width and height must be greater than zero");
  }

  const bool hasPalette = header.bits <= 8;
  uint32_t paletteCount = 0;
  if (hasPalette) {
    paletteCount = 1u << header.bits;
    // A count of 0 or one above the possible number means the full palette, such as 256 entries at
    // 8 bits.
    if (header.coloursUsed != 0 && header.coloursUsed < paletteCount) paletteCount = header.coloursUsed;
  }
  // The pixel offset is trusted only where it lies between the palette start and the end.
  size_t pixelOffset = source.pixelOffset;
  const bool offsetValid = pixelOffset >= header.paletteOffset && pixelOffset <= source.file.size();
  if (offsetValid && hasPalette) {
    // The palette must end before the pixels. With the palette at 54, pixels at 62 and 4-byte
    // entries, only 2 entries are read, whatever the header claims.
    paletteCount = std::min<uint64_t>(paletteCount, (pixelOffset - header.paletteOffset) / header.paletteEntrySize);
  } else if (!offsetValid) {
    pixelOffset = header.paletteOffset + static_cast<size_t>(paletteCount) * header.paletteEntrySize;
  }

  const uint64_t width = static_cast<uint64_t>(header.width);
  const uint64_t height = static_cast<uint64_t>(header.height);
  const uint64_t rowBytes = (width * header.bits + 31) / 32 * 4;
  const bool compressed = header.compression == kCompressionRle8 || header.compression == kCompressionRle4;
  const uint64_t available = pixelOffset <= source.file.size() ? source.file.size() - pixelOffset : 0;
  // Comes before the products of width and height below.
  if (!CheckPictureSize(image, source.format, width, height)) return false;
  // Checked before the picture is allocated: the file must hold what the size claims.
  const uint64_t needed = rowBytes * (height - 1) + (width * header.bits + 7) / 8;
  if (compressed ? !PlausibleCompressed(width * height, available) : needed > available) {
    return Truncated(image, source.format);
  }
  // Palette pictures keep the file's bit count, which lets CopyRows copy their rows byte for byte.
  if (!CreateDecodedPicture(image, source.format, width, height, hasPalette ? header.bits : 24, source.type)) {
    return false;
  }

  ByteReader in(source.file);
  if (hasPalette) {
    in.Seek(header.paletteOffset);
    const auto entries = in.Bytes(static_cast<size_t>(paletteCount) * header.paletteEntrySize);
    if (in.Failed()) return Truncated(image, source.format);
    RgbQuad* palette = image.GetPalette();
    for (uint32_t i = 0; i < paletteCount; ++i) {
      const uint8_t* entry = entries.data() + i * header.paletteEntrySize;
      // The fourth byte is not taken from the file; 3-byte entries have none.
      palette[i] = RgbQuad{entry[0], entry[1], entry[2], 0};
    }
    if (header.coloursImportant <= image.GetNumColors()) image.SetClrImportant(header.coloursImportant);
  }
  image.SetXDPI(DotsPerInch(header.xPelsPerMetre));
  image.SetYDPI(DotsPerInch(header.yPelsPerMetre));

  in.Seek(pixelOffset);
  if (compressed) {
    if (!DecodeRunLengthRows(in, header.compression == kCompressionRle4, image)) {
      return Truncated(image, source.format);
    }
    return true;
  }
  CopyRows(in.Rest(), rowBytes, header, image);
  // An alpha plane that survived CopyRows takes the place of the AND mask, which is then not read.
  if (!source.iconImage || image.AlphaIsValid()) return true;

  // Icons: the AND mask follows the full colour rows.
  const uint64_t maskBytes = (width + 31) / 32 * 4 * height;
  const uint64_t maskOffset = rowBytes * height;
  // The first test keeps the subtraction in the second from wrapping below zero. Unlike the
  // earlier check, this one counts the padding of the last colour row, since the mask starts after
  // it.
  if (maskOffset > available || maskBytes > available - maskOffset) return Truncated(image, source.format);
  if (!ApplyIconMask(in.Rest().subspan(static_cast<size_t>(maskOffset)), image)) {
    return DecodeFailure(image, format + ": not enough memory for the transparency mask");
  }
  return true;
}

bool IsBmpFile(const FileHead& head) {
  const FileBytes file = head.Bytes();
  return file.size() >= 2 && file[0] == 'B' && file[1] == 'M';
}

bool DecodeBmp(FileBytes file, CxImage& image) {
  if (!IsBmpFile(file)) return DecodeFailure(image, "BMP: not a BMP file");
  ByteReader in(file);
  in.Skip(2);  // "BM"
  in.U32Le();  // file size, often wrong
  in.U32Le();  // reserved
  // Passed on unchecked; DecodeDib compares it with the palette start and the file's end.
  const uint32_t pixelOffset = in.U32Le();
  if (in.Failed()) return Truncated(image, "BMP");
  DibSource source;
  source.file = file;
  source.headerOffset = kFileHeaderSize;
  source.pixelOffset = pixelOffset;
  return DecodeDib(source, image);
}

bool EncodeBmp(const CxImage& image, const EncodeExtras&, OutputBytes& out, std::string& error) {
  if (!RequirePicture(image, error)) return false;
  // The picture's block already is a bitmap: 40-byte header, whole palette, padded
  // bottom-up rows, pixels per metre from the resolution.
  const uint32_t blockSize = image.GetSize();
  // The file header's size field has 32 bits and must hold the block plus 14 bytes.
  if (blockSize > std::numeric_limits<uint32_t>::max() - kFileHeaderSize) {
    error = "BMP: picture too large for a BMP file";
    return false;
  }
  ByteWriter writer(out);
  writer.Text("BM");
  writer.U32Le(kFileHeaderSize + blockSize);
  writer.U16Le(0);
  writer.U16Le(0);
  // Where the pixels start: 54 without a palette, 14 + 40 + 1024 = 1078 with 256 colours.
  writer.U32Le(kFileHeaderSize + CxImage::kHeaderSize + image.GetNumColors() * 4);
  writer.Bytes({image.GetDIB(), blockSize});
  return true;
}

}  // namespace codecs

// Truevision TGA files: colour-mapped, true-colour and grey pictures, raw or run-length
// encoded. Written uncompressed: 8 bits colour-mapped, 24 bits, or 32 with alpha.
#include <algorithm>

#include "imaging/picture/ByteOrder.h"
#include "imaging/formats/common/ByteReader.h"
#include "imaging/formats/common/ByteWriter.h"
#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"

namespace codecs {
namespace {

// Recognition, size probing and decoding share one header reader, so a layout that it rejects is
// refused by all three. Decoding moves a single reader forward through header, identification
// field, colour map and pixels; the picture is created only after the sizes are checked against
// the data left. Raw and run-length pixels both end up in one tightly packed buffer in file order,
// which is then placed by the descriptor's direction flags. Encoding stands apart: it writes
// header, palette and rows straight from the picture, bottom row first.
constexpr uint32_t kMaxSide = 0xFFFF;
constexpr uint8_t kRunLengthFlag = 8;  // image types 9 to 11 are 1 to 3 with run-length encoding
constexpr uint8_t kColourMapped = 1;
constexpr uint8_t kTrueColour = 2;
constexpr uint8_t kGrey = 3;
// Descriptor flags for the order of stored pixels; with neither set, the first pixel is the
// bottom-left one.
constexpr uint8_t kRightToLeft = 0x10;
constexpr uint8_t kTopToBottom = 0x20;
constexpr uint8_t kAttributeBits = 0x0F;

// The header fields in file order, less the two origin coordinates, which are read past and not
// kept.
struct TgaHeader {
  uint8_t idLength = 0;
  uint8_t colourMapType = 0;
  uint8_t imageType = 0;
  uint16_t mapFirst = 0;
  uint16_t mapLength = 0;
  uint8_t mapEntryBits = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t depth = 0;
  uint8_t descriptor = 0;
};

// Depths ReadColour can unpack. 15 and 16 bits both take two bytes, as (15 + 7) / 8 = 2.
bool IsColourDepth(uint8_t bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

// The header must describe a layout we can read; TGA has no signature, so this is also
// what tells a TGA file from other data.
bool IsReadableLayout(const TgaHeader& header) {
  if (header.colourMapType > 1) return false;
  // A map is checked even when the pixels do not use it, because its entry size decides where the
  // pixels begin.
  if (header.colourMapType == 1 && (!IsColourDepth(header.mapEntryBits) || header.mapLength == 0)) return false;
  // Clearing the flag lets types 9, 10 and 11 pass as 1, 2 and 3; type 0, no picture, falls to the
  // default.
  switch (header.imageType & ~kRunLengthFlag) {
    case kColourMapped:
      return header.colourMapType == 1 && header.depth == 8;
    case kTrueColour:
      return IsColourDepth(header.depth);
    case kGrey:
      return header.depth == 8 || header.depth == 16;  // 16: grey, then 8 attribute (alpha) bits
    default:
      return false;
  }
}

// Reads the 18-byte header; false when it is missing or describes no readable layout.
bool ReadHeader(ByteReader& in, TgaHeader& header) {
  header.idLength = in.U8();
  header.colourMapType = in.U8();
  header.imageType = in.U8();
  header.mapFirst = in.U16Le();
  header.mapLength = in.U16Le();
  header.mapEntryBits = in.U8();
  in.U16Le();  // x origin
  in.U16Le();  // y origin
  header.width = in.U16Le();
  header.height = in.U16Le();
  header.depth = in.U8();
  header.descriptor = in.U8();
  // The reader is asked once, after all the fields, so their values count only when this returns
  // true.
  return !in.Failed() && IsReadableLayout(header);
}

// A 15/16-bit, 24-bit or 32-bit colour as stored (blue first).
RgbQuad ReadColour(const uint8_t* bytes, uint32_t bits) {
  if (bits <= 16) {
    const uint32_t value = imaging::LoadLe16(bytes);
    // Copies the top bits into the low ones so the full range is reached: 31 becomes 248 | 7 =
    // 255, and 16 becomes 128 | 4 = 132. The sixteenth bit is ignored.
    auto expand = [](uint32_t five) { return static_cast<uint8_t>((five << 3) | (five >> 2)); };
    return RgbQuad{expand(value & 31), expand((value >> 5) & 31), expand((value >> 10) & 31), 255};
  }
  return RgbQuad{bytes[0], bytes[1], bytes[2], bits == 32 ? bytes[3] : uint8_t{255}};
}

// Run-length packets (a repeated pixel or a literal run of up to 128 pixels) may cross
// row ends. False when the data ends first.
bool ExpandRunLength(ByteReader& in, uint32_t pixelBytes, std::vector<uint8_t>& pixels) {
  // Counts bytes, but stays a multiple of pixelBytes, since the buffer holds whole pixels and each
  // packet adds whole pixels.
  size_t filled = 0;
  while (filled < pixels.size()) {
    const uint8_t packet = in.U8();
    // The low seven bits hold the count less one: 0x82 is a run of 3 pixels, 9 bytes at 24 bits.
    const size_t count = (packet & 0x7F) + 1u;
    // A last packet may claim more pixels than the picture has left; the excess is not stored.
    const size_t bytes = std::min(count * pixelBytes, pixels.size() - filled);
    if (packet & 0x80) {
      const auto value = in.Bytes(pixelBytes);
      if (value.empty()) return false;
      for (size_t i = 0; i < bytes; ++i) pixels[filled + i] = value[i % pixelBytes];
    } else {
      // The whole literal run is read, even the part that will not be stored, so a run cut off by
      // the end of the data fails.
      const auto run = in.Bytes(count * pixelBytes);
      if (run.empty()) return false;
      std::copy_n(run.begin(), bytes, pixels.begin() + static_cast<ptrdiff_t>(filled));
    }
    if (in.Failed()) return false;
    filled += bytes;
  }
  return true;
}

// Whether the pixels carry alpha: 32-bit colour always has its fourth byte, 16-bit grey
// only when the descriptor gives its second byte as 8 attribute bits.
bool HasAlphaChannel(const TgaHeader& header) {
  if ((header.imageType & ~kRunLengthFlag) == kGrey) return header.depth == 16 && (header.descriptor & kAttributeBits) == 8;
  return header.depth == 32;
}

// Expects width * height pixels in file order. If the alpha channel cannot be created, the colours
// are still stored without it.
void StorePixels(const TgaHeader& header, const std::vector<uint8_t>& pixels, CxImage& image) {
  const uint32_t width = header.width;
  const uint32_t height = header.height;
  const uint32_t pixelBytes = (header.depth + 7) / 8;
  const bool alpha = HasAlphaChannel(header) && image.AlphaCreate();
  bool anyTranslucent = false;
  for (uint32_t row = 0; row < height; ++row) {
    // Row 0 of the picture is its bottom row, so only top-down files are flipped: at height 3,
    // stored row 0 goes to y = 2.
    const uint32_t y = (header.descriptor & kTopToBottom) ? height - 1 - row : row;
    uint8_t* target = image.GetBits(y);
    for (uint32_t column = 0; column < width; ++column) {
      const uint32_t x = (header.descriptor & kRightToLeft) ? width - 1 - column : column;
      // The source follows the stored order, while x and y say where the pixel lands; mirroring
      // must touch only the target.
      const uint8_t* source = pixels.data() + (static_cast<size_t>(row) * width + column) * pixelBytes;
      if (image.GetBpp() == 8) {
        target[x] = source[0];
        if (alpha) {
          *image.AlphaGetPointer(x, y) = source[1];
          anyTranslucent |= source[1] != 255;
        }
        continue;
      }
      const RgbQuad colour = ReadColour(source, header.depth);
      target[3 * x] = colour.blue;
      target[3 * x + 1] = colour.green;
      target[3 * x + 2] = colour.red;
      if (alpha) {
        *image.AlphaGetPointer(x, y) = colour.reserved;
        anyTranslucent |= colour.reserved != 255;
      }
    }
  }
  // An alpha channel that is opaque throughout says nothing, so it is dropped.
  if (alpha && !anyTranslucent) image.AlphaDelete();
}

}  // namespace

// Also the identification field and colour map must be there, and the picture not empty.
bool IsTgaFile(const FileHead& head) {
  ByteReader in(head.Bytes());
  TgaHeader header;
  if (!ReadHeader(in, header) || header.width == 0 || header.height == 0) return false;
  // For example, 256 entries of 24 bits take 768 bytes.
  const uint64_t mapBytes = header.colourMapType == 1 ? uint64_t{header.mapLength} * ((header.mapEntryBits + 7) / 8) : 0;
  // Compared with the size of the file, not of the head, since a long field or map may reach
  // beyond the first bytes.
  return header.idLength + mapBytes <= head.FileSize() - in.Position();
}

// Leaves width and height untouched when it returns false.
bool ProbeTgaSize(const FileHead& head, uint32_t& width, uint32_t& height) {
  ByteReader in(head.Bytes());
  TgaHeader header;
  if (!ReadHeader(in, header) || header.width == 0 || header.height == 0) return false;
  width = header.width;
  height = header.height;
  return true;
}

bool DecodeTga(FileBytes file, CxImage& image) {
  ByteReader in(file);
  TgaHeader header;
  if (!ReadHeader(in, header)) return DecodeFailure(image, "TGA: not a TGA file");

  in.Skip(header.idLength);
  const uint32_t mapEntryBytes = (header.mapEntryBits + 7) / 8;
  // A map is read past for true-colour and grey pictures too, or their pixels would start at the
  // wrong byte.
  const auto map = in.Bytes(header.colourMapType == 1 ? header.mapLength * mapEntryBytes : 0);
  if (in.Failed()) return Truncated(image, "TGA");

  if (!CheckPictureSize(image, "TGA", header.width, header.height)) return false;
  const uint64_t pixelCount = static_cast<uint64_t>(header.width) * header.height;
  const uint32_t pixelBytes = (header.depth + 7) / 8;
  const bool runLength = header.imageType & kRunLengthFlag;
  // Checked before anything is allocated for the pixels. Raw data has an exact need, 15000 bytes
  // for 100 x 50 at 24 bits; run-length data can only be judged for plausibility.
  if (runLength ? !PlausibleCompressed(pixelCount, in.Remaining()) : pixelCount * pixelBytes > in.Remaining()) {
    return Truncated(image, "TGA");
  }
  const uint32_t kind = header.imageType & ~kRunLengthFlag;
  if (!CreateDecodedPicture(image, "TGA", header.width, header.height, kind == kTrueColour ? 24 : 8, kImageTga)) {
    return false;
  }
  if (kind == kGrey) {
    image.SetGrayPalette();
  } else if (kind == kColourMapped) {
    // Pixels hold absolute palette indices, so entry j belongs at mapFirst + j: a map of 16
    // entries from 16 fills 16 to 31. Entries past 255 cannot be reached by 8-bit pixels.
    for (uint32_t j = 0; j < header.mapLength && header.mapFirst + j < 256; ++j) {
      RgbQuad colour = ReadColour(map.data() + j * mapEntryBytes, header.mapEntryBits);
      // ReadColour puts 255 or the stored fourth byte here; palette entries carry no alpha.
      colour.reserved = 0;
      image.SetPaletteColor(static_cast<uint8_t>(header.mapFirst + j), colour);
    }
  }

  std::vector<uint8_t> pixels;
  if (runLength) {
    pixels.resize(static_cast<size_t>(pixelCount) * pixelBytes);
    if (!ExpandRunLength(in, pixelBytes, pixels)) return Truncated(image, "TGA");
  } else {
    // The check against the remaining data above ensures these bytes are there.
    const auto raw = in.Bytes(static_cast<size_t>(pixelCount) * pixelBytes);
    pixels.assign(raw.begin(), raw.end());
  }
  StorePixels(header, pixels, image);
  return true;
}

bool EncodeTga(const CxImage& image, const EncodeExtras&, OutputBytes& out, std::string& error) {
  if (!RequirePicture(image, error)) return false;
  if (image.GetBpp() < 8) {
    error = "Bit depth must be 8 or 24";
    return false;
  }
  const uint32_t width = image.GetWidth();
  const uint32_t height = image.GetHeight();
  // The header stores each side in 16 bits, so a larger one would be cut by the casts below.
  if (width > kMaxSide || height > kMaxSide) {
    error = "TGA: picture too large for a TGA file";
    return false;
  }
  const bool mapped = image.GetBpp() == 8;
  const bool alpha = !mapped && image.AlphaIsValid();
  ByteWriter writer(out);
  writer.U8(0);  // no identification field
  writer.U8(mapped ? 1 : 0);
  // Every 8-bit picture goes out colour-mapped, a grey one too, with its palette carrying the
  // greys.
  writer.U8(mapped ? kColourMapped : kTrueColour);
  writer.U16Le(0);
  // The map's length and entry size must match the 256 three-byte entries written after the
  // header.
  writer.U16Le(mapped ? 256 : 0);
  writer.U8(mapped ? 24 : 0);
  writer.U16Le(0);
  writer.U16Le(0);
  writer.U16Le(static_cast<uint16_t>(width));
  writer.U16Le(static_cast<uint16_t>(height));
  writer.U8(mapped ? 8 : (alpha ? 32 : 24));
  writer.U8(0);  // bottom-left origin
  if (mapped) {
    const RgbQuad* palette = image.GetPalette();
    for (uint32_t i = 0; i < 256; ++i) {
      writer.U8(palette[i].blue);
      writer.U8(palette[i].green);
      writer.U8(palette[i].red);
    }
  }
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = image.GetBits(y);
    if (!alpha) {
      // Only the pixel bytes of the row are written, as TGA rows have no padding between them.
      writer.Bytes({row, static_cast<size_t>(width) * (mapped ? 1 : 3)});
      continue;
    }
    for (uint32_t x = 0; x < width; ++x) {
      writer.Bytes({row + 3 * x, 3});
      // The picture's overall opacity is worked into each pixel, as the file has no field for it
      // here: 128 under a maximum of 128 is written as 64.
      writer.U8(static_cast<uint8_t>(*image.AlphaGetPointer(x, y) * image.AlphaGetMax() / 255));
    }
  }
  return true;
}

}  // namespace codecs

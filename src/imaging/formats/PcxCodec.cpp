// ZSoft PCX files: a 128-byte header, run-length encoded rows of one to four planes,
// and for 256 colours a palette at the end of the file.
#include <algorithm>
#include <limits>

#include "imaging/formats/common/ByteReader.h"
#include "imaging/formats/common/ByteWriter.h"
#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"
#include "imaging/formats/common/MonochromeRows.h"

namespace codecs {
namespace {

// IsPcxFile requires this value in the file's first byte and EncodePcx writes it there.
constexpr uint8_t kManufacturer = 0x0A;
constexpr uint8_t kVersion = 5;
constexpr uint32_t kHeaderSize = 128;
constexpr uint8_t kPaletteMarker = 12;
// The marker byte and 256 triples of red, green and blue: 769 bytes counted back from the end of
// the file.
constexpr uint32_t kEndPaletteSize = 1 + 256 * 3;
// Both top bits set mark a count byte, whose low six bits hold the run length. That is why a run
// stops at 63.
constexpr uint8_t kRunFlag = 0xC0;
constexpr uint32_t kMaxRun = 63;
// The window's corners are 16-bit and inclusive, so columns 0 to 65535 give at most 65536 pixels.
constexpr uint32_t kMaxSide = 0x10000;
// A run of 63 bytes takes two: the most a byte of stream can expand to is 32 bytes.
constexpr uint64_t kMaxExpansion = 32;

struct PcxHeader {
  uint8_t version = 0;
  uint8_t encoding = 0;
  uint8_t bitsPerPixel = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t xDpi = 0;
  uint16_t yDpi = 0;
  uint8_t planes = 0;
  uint16_t bytesPerLine = 0;
  FileBytes palette;  // 16 entries of red, green, blue
};

// The picture depth of a plane layout, or 0 when we cannot read it.
uint32_t PictureBits(uint8_t bitsPerPixel, uint8_t planes) {
  // Picks the depth StoreRows fills. Bit planes and 2-bit pixels both become 4-bit indices, and a
  // fourth 8-bit plane goes to the alpha plane, so the pixels stay at 24 bits.
  if (bitsPerPixel == 1 && planes == 1) return 1;
  if (bitsPerPixel == 1 && planes >= 2 && planes <= 4) return 4;
  if ((bitsPerPixel == 2 || bitsPerPixel == 4) && planes == 1) return 4;
  if (bitsPerPixel == 8 && planes == 1) return 8;
  if (bitsPerPixel == 8 && (planes == 3 || planes == 4)) return 24;
  return 0;
}

bool IsKnownVersion(uint8_t version) { return version == 0 || (version >= 2 && version <= 5); }

// Fills `data` to its size, which alone decides where the stream ends. Lines and planes are one
// run of bytes here, so a run may cross from one into the next. C5 07 gives five bytes of 07, and
// C1 C8 gives a single C8.
bool ExpandRunLength(ByteReader& in, std::vector<uint8_t>& data) {
  size_t filled = 0;
  while (filled < data.size()) {
    uint8_t value = in.U8();
    size_t count = 1;
    if ((value & kRunFlag) == kRunFlag) {
      count = value & kMaxRun;
      value = in.U8();
    }
    // Tested after both reads, so a count byte whose value is cut off stores nothing.
    if (in.Failed()) return false;
    // A last run longer than the space left is cut: with 3 bytes to fill, a run of 10 writes 3.
    count = std::min(count, data.size() - filled);
    std::fill_n(data.begin() + static_cast<ptrdiff_t>(filled), count, value);
    filled += count;
  }
  return true;
}

// The file stores red first and RgbQuad takes blue first, hence the reversed order. A 1-bit
// picture takes only the first two of the 16 entries.
void SetHeaderPalette(const PcxHeader& header, CxImage& image) {
  const uint32_t entries = std::min<uint32_t>(16, image.GetNumColors());
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t* rgb = header.palette.data() + 3 * i;
    image.SetPaletteColor(static_cast<uint8_t>(i), RgbQuad{rgb[2], rgb[1], rgb[0], 0});
  }
  // Many writers leave a 2-colour header palette empty: black and white is meant.
  if (image.GetBpp() == 1 && image.GetPaletteColor(0) == image.GetPaletteColor(1)) {
    // Any two equal colours lead here, not only two zero entries, since the picture would
    // otherwise be a single flat colour.
    image.SetPaletteColor(0, RgbQuad{0, 0, 0, 0});
    image.SetPaletteColor(1, RgbQuad{255, 255, 255, 0});
  }
}

// 256-colour files end with a marker byte and the palette.
bool HasEndPalette(FileBytes file) {
  // The size test comes first: it keeps the subtraction from wrapping and the palette from
  // overlapping the header. The smallest file that passes has 128 + 769 = 897 bytes.
  return file.size() >= kHeaderSize + kEndPaletteSize && file[file.size() - kEndPaletteSize] == kPaletteMarker;
}

// Call only when HasEndPalette holds, as DecodePcx checks before it creates the picture. The added
// 1 steps over the marker.
void SetEndPalette(FileBytes file, CxImage& image) {
  const uint8_t* rgb = file.data() + file.size() - kEndPaletteSize + 1;
  for (uint32_t i = 0; i < 256; ++i) {
    image.SetPaletteColor(static_cast<uint8_t>(i), RgbQuad{rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 0});
  }
}

// Lays the decoded scanlines (each `planes` lines of bytesPerLine) into the picture.
void StoreRows(const PcxHeader& header, const std::vector<uint8_t>& data, CxImage& image) {
  // Relies on DecodePcx having sized `data` for all scanlines and checked that bytesPerLine covers
  // the width; nothing is bounds-checked here.
  const uint32_t width = header.width;
  const size_t lineBytes = header.bytesPerLine;
  const size_t scanlineBytes = lineBytes * header.planes;
  const uint32_t bits = image.GetBpp();
  for (uint32_t row = 0; row < header.height; ++row) {
    // The file runs from the top row down while the picture numbers rows from the bottom: of 10
    // rows, the file's first goes to y = 9.
    const uint32_t y = header.height - 1 - row;
    const uint8_t* scanline = data.data() + row * scanlineBytes;
    uint8_t* target = image.GetBits(y);
    if (header.planes == 1 && header.bitsPerPixel == bits) {  // the picture's own row layout
      // Copies only the bytes the width needs and leaves the line's padding behind: 10 pixels of 1
      // bit take 2 bytes.
      std::copy_n(scanline, (static_cast<size_t>(width) * bits + 7) / 8, target);
    } else if (bits == 24) {
      const bool alpha = header.planes == 4 && image.AlphaIsValid();
      for (uint32_t x = 0; x < width; ++x) {
        // Each channel is a line of its own, red, green, blue and then alpha, while the picture
        // interleaves them with blue first.
        target[3 * x + 2] = scanline[x];
        target[3 * x + 1] = scanline[lineBytes + x];
        target[3 * x] = scanline[2 * lineBytes + x];
        if (alpha) *image.AlphaGetPointer(x, y) = scanline[3 * lineBytes + x];
      }
    } else if (header.bitsPerPixel == 2) {
      // The leftmost pixel sits in the top bits: x = 5 is in byte 1, shifted down by 4.
      for (uint32_t x = 0; x < width; ++x) image.SetPixelIndex(x, y, (scanline[x / 4] >> (6 - 2 * (x % 4))) & 3);
    } else {  // bit planes, plane p giving bit p of the index
      for (uint32_t x = 0; x < width; ++x) {
        uint8_t index = 0;
        // For x = 10 each plane gives bit 5 of its byte 1; set in planes 0 and 2 only, that makes
        // index 5.
        for (uint32_t p = 0; p < header.planes; ++p) index |= ((scanline[p * lineBytes + x / 8] >> (7 - x % 8)) & 1) << p;
        image.SetPixelIndex(x, y, index);
      }
    }
  }
}

// --- Writing -------------------------------------------------------------------------

void WriteRunLength(std::span<const uint8_t> line, ByteWriter& writer) {
  // Codes one plane line, so no run crosses into the next. 70 zero bytes become FF 00 C7 00, a run
  // of 63 and one of 7.
  for (size_t i = 0; i < line.size();) {
    const uint8_t value = line[i];
    size_t count = 1;
    while (i + count < line.size() && count < kMaxRun && line[i + count] == value) ++count;
    // A lone byte of C0 or above needs a count of 1 before it, or ExpandRunLength would take it
    // for a count.
    if (count > 1 || (value & kRunFlag) == kRunFlag) writer.U8(static_cast<uint8_t>(kRunFlag | count));
    writer.U8(value);
    i += count;
  }
}

// Negative values become 0, which DecodePcx takes as no resolution given.
uint16_t ClampDpi(int32_t dpi) { return static_cast<uint16_t>(std::clamp<int32_t>(dpi, 0, 0xFFFF)); }

// One plane line of the picture row `y`: black and white bits (1 bit), a bit plane of
// the indices (4 bits), the indices (8 bits) or one channel (24 bits: red, green, blue,
// alpha).
void PlaneLine(const CxImage& image, uint32_t y, uint32_t plane, std::vector<uint8_t>& line) {
  // The buffer is reused for every line: the 4-bit case only sets bits, and the padding byte must
  // not keep old data.
  std::fill(line.begin(), line.end(), uint8_t{0});
  const uint32_t width = image.GetWidth();
  const uint8_t* row = image.GetBits(y);
  switch (image.GetBpp()) {
    case 1:
      // EncodePcx writes index 0 as black and 1 as white whatever the picture's palette, so the
      // bits must follow that order.
      MonochromeRow(image, y, WhiteIsIndexZero(image), line);
      break;
    case 4:
      for (uint32_t x = 0; x < width; ++x) {
        if ((image.GetPixelIndex(x, y) >> plane) & 1) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      break;
    case 8:
      std::copy_n(row, width, line.begin());
      break;
    default:
      // Planes 0, 1 and 2 read offsets 2, 1 and 0 of the pixel, that is red, green, blue. Plane 3
      // is asked for only when the picture has alpha.
      for (uint32_t x = 0; x < width; ++x) line[x] = plane == 3 ? *image.AlphaGetPointer(x, y) : row[3 * x + 2 - plane];
      break;
  }
}

}  // namespace

// Beyond its first byte PCX has no signature: the sample depth and plane count must also
// be ones the format defines (a header cut before them is left to the decoder's reason).
bool IsPcxFile(const FileHead& head) {
  const FileBytes file = head.Bytes();
  // 4 leading bytes, 8 of window, 4 of resolution, 48 of palette and 1 reserved come before the
  // plane count.
  constexpr size_t kPlanesAt = 65;
  if (file.size() < 4 || file[0] != kManufacturer || !IsKnownVersion(file[1]) || file[2] > 1) return false;
  const uint8_t bitsPerPixel = file[3];
  const bool knownPlanes = file.size() <= kPlanesAt || (file[kPlanesAt] >= 1 && file[kPlanesAt] <= 4);
  return (bitsPerPixel == 1 || bitsPerPixel == 2 || bitsPerPixel == 4 || bitsPerPixel == 8) && knownPlanes;
}

// The picture's window after the first four bytes: its first and last column and row.
bool ProbePcxSize(const FileHead& head, uint32_t& width, uint32_t& height) {
  ByteReader in(head.Bytes());
  in.Skip(4);
  const uint16_t xMin = in.U16Le();
  const uint16_t yMin = in.U16Le();
  const uint16_t xMax = in.U16Le();
  const uint16_t yMax = in.U16Le();
  if (in.Failed() || xMax < xMin || yMax < yMin) return false;
  // Both corners are inside the picture: columns 0 to 639 give 640.
  width = xMax - xMin + 1u;
  height = yMax - yMin + 1u;
  return true;
}

// Checks the layout, size and data length before allocating anything for pixels, then sets palette
// or alpha, expands the stream into one buffer and has StoreRows place it. A failure leaves its
// reason in `image`.
bool DecodePcx(FileBytes file, CxImage& image) {
  if (!IsPcxFile(file)) return DecodeFailure(image, "PCX: not a PCX file");
  ByteReader in(file);
  PcxHeader header;
  in.U8();  // manufacturer
  header.version = in.U8();
  header.encoding = in.U8();
  header.bitsPerPixel = in.U8();
  const uint16_t xMin = in.U16Le();
  const uint16_t yMin = in.U16Le();
  const uint16_t xMax = in.U16Le();
  const uint16_t yMax = in.U16Le();
  header.xDpi = in.U16Le();
  header.yDpi = in.U16Le();
  header.palette = in.Bytes(48);
  in.U8();  // reserved
  header.planes = in.U8();
  header.bytesPerLine = in.U16Le();
  if (in.Failed()) return Truncated(image, "PCX");
  // IsPcxFile tested depth and planes separately; here the pair must fit, which 3 planes of 4 bits
  // do not.
  const uint32_t bits = PictureBits(header.bitsPerPixel, header.planes);
  if (bits == 0) {
    return DecodeFailure(image, "PCX: unsupported layout of " + std::to_string(header.planes) + " planes of " +
                                    std::to_string(header.bitsPerPixel) + " bits");
  }
  if (xMax < xMin || yMax < yMin) return DecodeFailure(image, "PCX: width and height must be greater than zero");
  header.width = xMax - xMin + 1u;
  header.height = yMax - yMin + 1u;
  // StoreRows would otherwise read past a line. A width of 100 at 1 bit needs 13 bytes, as 12 hold
  // only 96 pixels.
  if (static_cast<uint64_t>(header.bytesPerLine) * 8 < static_cast<uint64_t>(header.width) * header.bitsPerPixel) {
    return DecodeFailure(image, "PCX: lines shorter than the picture width");
  }

  if (!CheckPictureSize(image, "PCX", header.width, header.height)) return false;
  in.Seek(kHeaderSize);
  // In 64 bits, since 65535 bytes by 4 planes by 65536 rows overflows 32.
  const uint64_t dataBytes = static_cast<uint64_t>(header.bytesPerLine) * header.planes * header.height;
  const uint64_t available = in.Remaining();
  // Stops a short file from claiming a huge buffer: 3,200,000 bytes of run-length data need at
  // least 100,000 in the file. The test is coarse for runs, where ExpandRunLength finds the exact
  // shortage, but exact for raw data.
  if ((header.encoding == 1 ? dataBytes / kMaxExpansion > available : dataBytes > available) ||
      (bits == 8 && !HasEndPalette(file))) {
    return Truncated(image, "PCX");
  }
  if (!CreateDecodedPicture(image, "PCX", header.width, header.height, bits, kImagePcx)) return false;
  if (header.xDpi > 0) image.SetXDPI(header.xDpi);
  if (header.yDpi > 0) image.SetYDPI(header.yDpi);
  if (bits == 8) {
    SetEndPalette(file, image);
  } else if (bits < 8) {
    SetHeaderPalette(header, image);
  } else if (header.planes == 4 && !image.AlphaCreate()) {
    return DecodeFailure(image, "PCX: not enough memory for the alpha plane");
  }

  std::vector<uint8_t> data(static_cast<size_t>(dataBytes));
  if (header.encoding == 1) {
    if (!ExpandRunLength(in, data)) return Truncated(image, "PCX");
  } else {
    // The length check above ensures that this many bytes remain.
    const auto raw = in.Bytes(data.size());
    std::copy(raw.begin(), raw.end(), data.begin());
  }
  StoreRows(header, data, image);
  return true;
}

// Writes header, run-length lines and, for 8 bits, the end palette. A 4-bit picture goes out as
// four 1-bit planes, which PictureBits maps back to 4 bits.
bool EncodePcx(const CxImage& image, const EncodeExtras&, OutputBytes& out, std::string& error) {
  if (!RequirePicture(image, error)) return false;
  const uint32_t width = image.GetWidth();
  const uint32_t height = image.GetHeight();
  if (width > kMaxSide || height > kMaxSide) {
    error = "PCX: picture too large for a PCX file";
    return false;
  }
  const uint32_t bits = image.GetBpp();
  const uint8_t bitsPerPixel = bits <= 4 ? 1 : 8;
  const uint8_t planes = bits == 1 ? 1 : bits == 4 ? 4 : bits == 8 ? 1 : (image.AlphaIsValid() ? 4 : 3);
  const uint32_t usedBytes = bitsPerPixel == 1 ? (width + 7) / 8 : width;
  // Rounds up to an even count: 17 pixels of 1 bit need 3 bytes and get 4.
  const uint32_t bytesPerLine = (usedBytes + 1) & ~1u;
  // The header field has 16 bits. At 8 bits per sample a width of 65535 rounds to 65536 and is
  // refused, so 65534 is the widest.
  if (bytesPerLine > 0xFFFF) {
    error = "PCX: picture too large for a PCX file";
    return false;
  }

  ByteWriter writer(out);
  const size_t start = writer.Size();
  writer.U8(kManufacturer);
  writer.U8(kVersion);
  writer.U8(1);  // run-length encoding
  writer.U8(bitsPerPixel);
  writer.U16Le(0);
  writer.U16Le(0);
  writer.U16Le(static_cast<uint16_t>(width - 1));
  writer.U16Le(static_cast<uint16_t>(height - 1));
  writer.U16Le(ClampDpi(image.GetXDPI()));
  writer.U16Le(ClampDpi(image.GetYDPI()));
  // The header palette: black and white for 1 bit, the 16 colours of a 4-bit picture,
  // unused otherwise.
  for (uint32_t i = 0; i < 16; ++i) {
    RgbQuad colour{};
    if (bits == 1 && i == 1) colour = RgbQuad{255, 255, 255, 0};
    if (bits == 4) colour = image.GetPaletteColor(static_cast<uint8_t>(i));
    writer.U8(colour.red);
    writer.U8(colour.green);
    writer.U8(colour.blue);
  }
  writer.U8(0);
  writer.U8(planes);
  writer.U16Le(static_cast<uint16_t>(bytesPerLine));
  writer.U16Le(1);  // colour palette
  // 70 bytes are written by now, so 58 zeros complete the header.
  writer.Fill(0, kHeaderSize - (writer.Size() - start));

  std::vector<uint8_t> line(bytesPerLine);
  for (uint32_t row = 0; row < height; ++row) {
    for (uint32_t plane = 0; plane < planes; ++plane) {
      PlaneLine(image, height - 1 - row, plane, line);
      WriteRunLength(line, writer);
    }
  }
  // Nothing may follow this palette, because HasEndPalette looks for the marker at a fixed
  // distance from the end.
  if (bits == 8) {
    writer.U8(kPaletteMarker);
    for (uint32_t i = 0; i < 256; ++i) {
      const RgbQuad colour = image.GetPaletteColor(static_cast<uint8_t>(i));
      writer.U8(colour.red);
      writer.U8(colour.green);
      writer.U8(colour.blue);
    }
  }
  return true;
}

}  // namespace codecs

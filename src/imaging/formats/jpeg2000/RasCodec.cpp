// Sun raster files: a 32-byte big-endian header, an optional colour map of red, green
// and blue planes, then rows from the top padded to 16 bits, raw or byte-encoded.
#include <algorithm>

#include "imaging/formats/common/ByteReader.h"
#include "imaging/formats/common/ByteWriter.h"
#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"
#include "imaging/formats/jpeg2000/ComponentLayouts.h"

namespace codecs {
namespace {

// Recognises, measures, reads and writes Sun raster pictures. DecodeRas checks the header fields,
// holds the claimed size against the bytes that are left, and only then creates the picture. Raw
// and byte-encoded pixels both end up in one buffer of padded rows, which StoreRows turns into the
// picture's bottom-up rows. EncodeRas writes raw rows without a colour map, as 24-bit colour or
// 8-bit grey.
constexpr uint32_t kMagic = 0x59A66A95;
constexpr uint32_t kTypeOld = 0;
constexpr uint32_t kTypeStandard = 1;
constexpr uint32_t kTypeByteEncoded = 2;
constexpr uint32_t kTypeRgb = 3;  // 24 and 32 bits in red, green, blue order
constexpr uint32_t kMapNone = 0;
constexpr uint32_t kMapRgb = 1;
constexpr uint32_t kMapRaw = 2;
constexpr uint8_t kEscape = 0x80;
// Three bytes of byte encoding give at most 256 bytes.
constexpr uint64_t kMaxExpansion = 86;

struct RasHeader {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t depth = 0;
  uint32_t type = 0;
  uint32_t mapType = 0;
  uint32_t mapLength = 0;
};

// Fills `data`, already sized to all padded rows, from one continuous stream, so a run may cross
// from one row into the next. False when the input ends before the buffer is full.
bool ExpandByteEncoding(ByteReader& in, std::vector<uint8_t>& data) {
  size_t filled = 0;
  while (filled < data.size()) {
    uint8_t value = in.U8();
    size_t count = 1;
    if (value == kEscape) {
      const uint8_t repeat = in.U8();
      if (repeat != 0) {  // 0x80 0 is a single 0x80
        // The stored count is one less than the run: 0x80 4 7 gives five bytes of 7.
        count = repeat + 1u;
        value = in.U8();
      }
    }
    if (in.Failed()) return false;
    // A run that reaches past the last row is cut there, which keeps the fill inside the buffer.
    count = std::min(count, data.size() - filled);
    std::fill_n(data.begin() + static_cast<ptrdiff_t>(filled), count, value);
    filled += count;
  }
  return true;
}

// Only an RGB map supplies colours; a raw or empty one leaves the default palette for the depth.
void SetPalette(const RasHeader& header, FileBytes map, CxImage& image) {
  const uint32_t entries = header.mapType == kMapRgb ? header.mapLength / 3 : 0;
  if (entries == 0) {
    if (header.depth == 1) {  // without a map, 1 marks black ink on white
      image.SetPaletteColor(0, RgbQuad{255, 255, 255, 0});
      image.SetPaletteColor(1, RgbQuad{0, 0, 0, 0});
    } else {
      image.SetGrayPalette();
    }
    return;
  }
  // The planes follow one another: with mapLength 6 there are 2 entries, and entry 1 takes red
  // from map[1], green from map[3] and blue from map[5]. Entries beyond the picture's palette are
  // ignored.
  for (uint32_t i = 0; i < std::min(entries, image.GetNumColors()); ++i) {
    image.SetPaletteColor(static_cast<uint8_t>(i), RgbQuad{map[2 * entries + i], map[entries + i], map[i], 0});
  }
}

void StoreRows(const RasHeader& header, const std::vector<uint8_t>& data, uint64_t rowBytes, CxImage& image) {
  const uint32_t width = header.width;
  const bool rgbOrder = header.type == kTypeRgb;
  const uint32_t pixelBytes = header.depth / 8;
  for (uint32_t row = 0; row < header.height; ++row) {
    const uint8_t* source = data.data() + row * rowBytes;
    // Row 0 of the file is the top one, which the picture keeps at its highest row index.
    uint8_t* target = image.GetBits(header.height - 1 - row);
    if (header.depth <= 8) {
      // Only the bytes holding pixels are copied, without the file's padding: 17 pixels of 1 bit
      // take 3 bytes of a 4-byte row.
      std::copy_n(source, (static_cast<size_t>(width) * header.depth + 7) / 8, target);
      continue;
    }
    for (uint32_t x = 0; x < width; ++x) {
      // Pixels of 32 bits start with an unused byte, which is skipped; the target is always blue,
      // green, red.
      const uint8_t* pixel = source + static_cast<size_t>(x) * pixelBytes + (pixelBytes == 4 ? 1 : 0);
      target[3 * x] = rgbOrder ? pixel[2] : pixel[0];
      target[3 * x + 1] = pixel[1];
      target[3 * x + 2] = rgbOrder ? pixel[0] : pixel[2];
    }
  }
}

}  // namespace

bool IsRasFile(const FileHead& head) { return ByteReader(head.Bytes()).U32Be() == kMagic; }

// The sides right after the magic number.
bool ProbeRasSize(const FileHead& head, uint32_t& width, uint32_t& height) {
  ByteReader in(head.Bytes());
  in.U32Be();
  width = in.U32Be();
  height = in.U32Be();
  return !in.Failed() && width != 0 && height != 0;
}

bool DecodeRas(FileBytes file, CxImage& image) {
  if (!IsRasFile(file)) return DecodeFailure(image, "RAS: not a Sun raster file");
  ByteReader in(file);
  in.U32Be();  // the magic number
  RasHeader header;
  header.width = in.U32Be();
  header.height = in.U32Be();
  header.depth = in.U32Be();
  // Read only to step over it: the size is worked out from the sides and the depth below.
  in.U32Be();  // length of the pixel data, often 0
  header.type = in.U32Be();
  header.mapType = in.U32Be();
  header.mapLength = in.U32Be();
  if (in.Failed()) return Truncated(image, "RAS");
  if (header.depth != 1 && header.depth != 8 && header.depth != 24 && header.depth != 32) {
    return DecodeFailure(image, "RAS: unsupported depth " + std::to_string(header.depth));
  }
  if (header.type != kTypeOld && header.type != kTypeStandard && header.type != kTypeByteEncoded &&
      header.type != kTypeRgb) {
    return DecodeFailure(image, "RAS: unsupported type " + std::to_string(header.type));
  }
  if (header.mapType > kMapRaw || (header.mapType == kMapRgb && header.mapLength % 3 != 0)) {
    return DecodeFailure(image, "RAS: unsupported colour map");
  }
  // A raw map's bytes are consumed as well, since the pixels start after them.
  const auto map = in.Bytes(header.mapType == kMapNone ? 0 : header.mapLength);
  if (in.Failed()) return Truncated(image, "RAS");

  // Comes before the products below, because unchecked 32-bit sides at 32 bits a pixel could
  // overflow even 64 bits.
  if (!CheckPictureSize(image, "RAS", header.width, header.height)) return false;
  const uint64_t rowBytes = (static_cast<uint64_t>(header.width) * header.depth + 15) / 16 * 2;
  const uint64_t dataBytes = rowBytes * header.height;
  const bool encoded = header.type == kTypeByteEncoded;
  // Refuses a short file before memory is set aside for its pixels. Encoded data gets the most
  // generous reading: 8600 bytes of rows need at least 100 bytes of input. Passing this does not
  // prove the runs suffice, so the expansion can still report truncation.
  if (encoded ? dataBytes / kMaxExpansion > in.Remaining() : dataBytes > in.Remaining()) {
    return Truncated(image, "RAS");
  }
  const uint32_t bits = header.depth <= 8 ? header.depth : 24;
  if (!CreateDecodedPicture(image, "RAS", header.width, header.height, bits, kImageRas)) return false;
  if (bits <= 8) SetPalette(header, map, image);

  std::vector<uint8_t> data;
  if (encoded) {
    data.resize(static_cast<size_t>(dataBytes));
    if (!ExpandByteEncoding(in, data)) return Truncated(image, "RAS");
  } else {
    const auto raw = in.Bytes(static_cast<size_t>(dataBytes));
    data.assign(raw.begin(), raw.end());
  }
  StoreRows(header, data, rowBytes, image);
  return true;
}

bool EncodeRas(const CxImage& image, const EncodeExtras&, OutputBytes& out, std::string& error) {
  if (!RequirePicture(image, error) || !CheckRgbOrGrey(image, error)) return false;
  const uint32_t width = image.GetWidth();
  const uint32_t height = image.GetHeight();
  const bool colour = image.GetBpp() == 24;
  const uint32_t depth = colour ? 24 : 8;
  const uint64_t rowBytes = (static_cast<uint64_t>(width) * depth + 15) / 16 * 2;
  // The header's length field has 32 bits, so the padded rows together must fit in it.
  if (rowBytes * height > 0xFFFFFFFF) {
    error = "RAS: picture too large for a Sun raster file";
    return false;
  }
  ByteWriter writer(out);
  writer.U32Be(kMagic);
  writer.U32Be(width);
  writer.U32Be(height);
  writer.U32Be(depth);
  writer.U32Be(static_cast<uint32_t>(rowBytes * height));
  writer.U32Be(kTypeStandard);  // 24 bits as blue, green, red
  writer.U32Be(kMapNone);       // 8 bits: grey levels
  writer.U32Be(0);
  // Zero-filled once and reused: the loops write only pixel bytes, so padding stays 0. A grey row
  // of 3 pixels takes 4 bytes.
  std::vector<uint8_t> line(static_cast<size_t>(rowBytes));
  for (uint32_t row = 0; row < height; ++row) {
    const uint32_t y = height - 1 - row;
    if (colour) {
      std::copy_n(image.GetBits(y), static_cast<size_t>(width) * 3, line.begin());
    } else {
      // The index itself is written as the grey level, as the file has no map; DecodeRas gives
      // such a file the grey palette.
      for (uint32_t x = 0; x < width; ++x) line[x] = image.GetPixelIndex(x, y);
    }
    writer.Bytes(line);
  }
  return true;
}

}  // namespace codecs

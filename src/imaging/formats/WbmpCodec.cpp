// Wireless bitmaps (WBMP type 0): a two-byte header, width and height as multi-byte
// integers, then rows of one bit per pixel from the top, 1 for white.
#include <algorithm>
#include <vector>

#include "imaging/formats/common/ByteReader.h"
#include "imaging/formats/common/ByteWriter.h"
#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"
#include "imaging/formats/common/MonochromeRows.h"

namespace codecs {
namespace {

constexpr uint32_t kMaxWritableSide = 255;
constexpr int kMaxIntegerBytes = 4;  // 28 bits: more than any size we accept

// A multi-byte integer: 7 bits per byte, most significant first, high bit = more.
bool ReadMultiByte(ByteReader& in, uint32_t& value) {
  value = 0;
  for (int i = 0; i < kMaxIntegerBytes; ++i) {
    const uint8_t byte = in.U8();
    if (in.Failed()) return false;
    value = (value << 7) | (byte & 0x7F);
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

// No signature: type 0, no extension headers and two sizes above zero must do.
bool ReadHeader(ByteReader& in, uint32_t& width, uint32_t& height) {
  const uint8_t type = in.U8();
  const uint8_t fixedHeader = in.U8();
  return !in.Failed() && type == 0 && fixedHeader == 0 && ReadMultiByte(in, width) && ReadMultiByte(in, height) &&
         width != 0 && height != 0;
}

// Bytes of the rows the header lays out.
uint64_t RowsBytes(uint32_t width, uint32_t height) { return (uint64_t{width} + 7) / 8 * height; }

}  // namespace

// WBMP has no signature and a header that most short binary data passes, so a file is
// taken for one only when it is exactly the header and its rows.
bool IsWbmpFile(const FileHead& head) {
  ByteReader in(head.Bytes());
  uint32_t width = 0;
  uint32_t height = 0;
  return ReadHeader(in, width, height) && RowsBytes(width, height) == head.FileSize() - in.Position();
}

bool ProbeWbmpSize(const FileHead& head, uint32_t& width, uint32_t& height) {
  ByteReader in(head.Bytes());
  return ReadHeader(in, width, height);
}

bool DecodeWbmp(FileBytes file, CxImage& image) {
  ByteReader in(file);
  uint32_t width = 0;
  uint32_t height = 0;
  if (!ReadHeader(in, width, height)) return DecodeFailure(image, "WBMP: not a WBMP file");
  if (!CheckPictureSize(image, "WBMP", width, height)) return false;
  const uint64_t rowBytes = (static_cast<uint64_t>(width) + 7) / 8;
  if (RowsBytes(width, height) > in.Remaining()) return Truncated(image, "WBMP");
  if (RowsBytes(width, height) < in.Remaining()) return DecodeFailure(image, "WBMP: data follows the rows");
  if (!CreateDecodedPicture(image, "WBMP", width, height, 1, kImageWbmp)) return false;
  image.SetPaletteColor(0, RgbQuad{0, 0, 0, 0});
  image.SetPaletteColor(1, RgbQuad{255, 255, 255, 0});
  for (uint32_t row = 0; row < height; ++row) {
    const auto bytes = in.Bytes(static_cast<size_t>(rowBytes));
    std::copy(bytes.begin(), bytes.end(), image.GetBits(height - 1 - row));
  }
  return true;
}

bool EncodeWbmp(const CxImage& image, const EncodeExtras&, OutputBytes& out, std::string& error) {
  if (!RequirePicture(image, error)) return false;
  const uint32_t width = image.GetWidth();
  const uint32_t height = image.GetHeight();
  if (image.GetBpp() != 1 || width > kMaxWritableSide || height > kMaxWritableSide) {
    error = "Can't save this image as WBMP";
    return false;
  }
  ByteWriter writer(out);
  writer.U8(0);  // type 0
  writer.U8(0);  // fixed header
  writer.U8(static_cast<uint8_t>(0x80 | (width >> 7)));
  writer.U8(static_cast<uint8_t>(width & 0x7F));
  writer.U8(static_cast<uint8_t>(0x80 | (height >> 7)));
  writer.U8(static_cast<uint8_t>(height & 0x7F));
  // 1 for white: a palette with white first is written with its bits inverted.
  const bool invert = WhiteIsIndexZero(image);
  std::vector<uint8_t> bits((width + 7) / 8);
  for (uint32_t row = 0; row < height; ++row) {
    MonochromeRow(image, height - 1 - row, invert, bits);
    writer.Bytes(bits);
  }
  return true;
}

}  // namespace codecs

// PGX files (the JPEG 2000 test format): a text header "PG <ML|LM> <+|->depth width
// height" and one grey component, one or two bytes per sample.
#include <string>

#include "imaging/formats/common/ByteReader.h"
#include "imaging/formats/common/ByteWriter.h"
#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"
#include "imaging/formats/jpeg2000/ComponentLayouts.h"
#include "imaging/formats/jpeg2000/SampleScaling.h"
#include "imaging/formats/jpeg2000/TextNumbers.h"

namespace codecs {
namespace {

// Turns a one-component text-headed file into a grey picture and back. Decoding reads the byte
// order, sign, depth and sides through one ByteReader, checks the sides and the bytes left before
// it creates the picture, then maps each sample to a palette index. Encoding writes an unsigned
// 8-bit header and one index byte per pixel. Both directions flip the rows, as the file starts at
// the top and the picture at the bottom.
constexpr uint32_t kMaxDepth = 16;
constexpr uint32_t kMaxSide = 0x7FFFFFFF;

// The start of the header: "PG" and the byte order, "ML" (big-endian) or "LM".
bool ReadByteOrder(ByteReader& in, bool& bigEndian) {
  if (in.U8() != 'P' || in.U8() != 'G') return false;
  SkipTextSpace(in, false);
  const uint8_t first = in.U8();
  const uint8_t second = in.U8();
  bigEndian = first == 'M' && second == 'L';
  return bigEndian || (first == 'L' && second == 'M');
}

}  // namespace

bool IsPgxFile(const FileHead& head) {
  const FileBytes file = head.Bytes();
  ByteReader in(file);
  bool bigEndian = false;
  return ReadByteOrder(in, bigEndian);
}

bool DecodePgx(FileBytes file, CxImage& image) {
  ByteReader in(file);
  bool bigEndian = false;
  if (!ReadByteOrder(in, bigEndian)) return DecodeFailure(image, "PGX: not a PGX file");
  SkipTextSpace(in, false);
  bool isSigned = false;
  // The sign is optional, so it is consumed only when present; without one the samples are
  // unsigned.
  if (in.Peek() == '+' || in.Peek() == '-') isSigned = in.U8() == '-';
  uint32_t depth = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  // Exactly one whitespace character is taken after the height, since a first sample byte may
  // itself look like whitespace.
  if (!ReadTextNumber(in, false, kMaxDepth, depth) || depth == 0 || !ReadTextNumber(in, false, kMaxSide, width) ||
      !ReadTextNumber(in, false, kMaxSide, height) || !IsTextSpace(in.U8())) {
    return DecodeFailure(image, in.Failed() ? "PGX: file is truncated" : "PGX: damaged header");
  }
  const uint32_t sampleBytes = depth <= 8 ? 1 : 2;
  if (!CheckPictureSize(image, "PGX", width, height)) return false;
  // This check covers every read in the loop below, which therefore does not test for failure. A
  // 100 x 50 picture of depth 12 needs 10000 bytes.
  if (static_cast<uint64_t>(width) * height * sampleBytes > in.Remaining()) return Truncated(image, "PGX");
  const uint32_t maxValue = (1u << depth) - 1;
  if (!CreateDecodedPicture(image, "PGX", width, height, GreyPictureBits(maxValue), kImagePgx)) return false;
  image.SetGrayPalette();
  // Signed samples are moved up by half their range so that the lowest is black.
  const uint32_t offset = isSigned ? 1u << (depth - 1) : 0;
  for (uint32_t row = 0; row < height; ++row) {
    const uint32_t y = height - 1 - row;
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t sample = in.U8();
      if (sampleBytes == 2) sample = bigEndian ? (sample << 8) | in.U8() : sample | (in.U8() << 8);
      // At depth 12 the offset is 2048 and the mask 4095: a stored 0xF800 (-2048) gives 0 and
      // 0xFFFF (-1) gives 2047. The mask also drops sign bits above the depth.
      sample = (sample + offset) & maxValue;
      image.SetPixelIndex(x, y, GreyIndex(sample, maxValue));
    }
  }
  return true;
}

bool EncodePgx(const CxImage& image, const EncodeExtras&, OutputBytes& out, std::string& error) {
  // Pictures are refused before the writer exists, so a failure leaves the output as it was.
  if (!RequirePicture(image, error) || !CheckRgbOrGrey(image, error)) return false;
  if (image.GetBpp() == 24) {
    error = "PGX can save only GrayScale images";
    return false;
  }
  const uint32_t width = image.GetWidth();
  const uint32_t height = image.GetHeight();
  ByteWriter writer(out);
  writer.Text("PG ML +8 " + std::to_string(width) + " " + std::to_string(height) + "\n");
  for (uint32_t row = 0; row < height; ++row) {
    const uint32_t y = height - 1 - row;
    for (uint32_t x = 0; x < width; ++x) writer.U8(image.GetPixelIndex(x, y));
  }
  return true;
}

}  // namespace codecs

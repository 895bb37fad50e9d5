// Netpbm files: PBM (P1, P4), PGM (P2, P5) and PPM (P3, P6) are read, the first image
// of the file; grey pictures are written as PGM (P5) and 24-bit pictures as PPM (P6).
#include <algorithm>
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

// Reads six related header forms into one PnmHeader and lets that header steer everything after
// it: the least data size, the picture's depth and how samples are fetched. Decoding and probing
// share ReadHeader, which leaves the reader on the pixel data, so the pixels must be read from
// that same reader. Decoding checks the sides and the bytes left before it creates the picture,
// then fills it from the bottom index up to match files that start at the top. Encoding writes
// binary samples only, one byte each.
constexpr uint32_t kMaxSide = 0x7FFFFFFF;
constexpr uint32_t kMaxSampleValue = 0xFFFF;

enum class Kind { kBitmap, kGrey, kColour };

struct PnmHeader {
  Kind kind = Kind::kBitmap;
  bool plain = false;  // samples as decimal text
  uint32_t width = 0;
  uint32_t height = 0;
  // Stays 1 for bitmaps, whose header has no such field; the picture depth is then chosen from it.
  uint32_t maxValue = 1;
};

uint32_t Components(Kind kind) { return kind == Kind::kColour ? 3 : 1; }

// Reads one sample: text, or one or two bytes (most significant first).
class SampleReader {
 public:
  // Keeps references only, so the reader and header must outlive it, and each sample moves the
  // caller's own reader on.
  SampleReader(ByteReader& in, const PnmHeader& header) : in_(in), header_(header) {}

  bool Next(uint32_t& value) {
    if (header_.plain) return ReadTextNumber(in_, true, kMaxSampleValue, value);
    value = in_.U8();
    // The header's maximum, not the sample, decides the width: with a maximum of 1000, the bytes
    // 0x03 0xE8 give 1000, and a small value still takes two bytes.
    if (header_.maxValue > 255) value = (value << 8) | in_.U8();
    return !in_.Failed();
  }

  // A plain PBM pixel: a single '0' or '1', whitespace around it optional.
  bool NextBit(uint32_t& value) {
    SkipTextSpace(in_, true);
    // One character is read instead of a number because pixels may touch: "101" is three pixels
    // here.
    const uint8_t c = in_.U8();
    value = c == '1';
    return !in_.Failed() && (c == '0' || c == '1');
  }

 private:
  ByteReader& in_;
  const PnmHeader& header_;
};

// The least number of bytes the pixel data can take, checked before allocating.
uint64_t MinimumDataBytes(const PnmHeader& header) {
  const uint64_t samples = static_cast<uint64_t>(header.width) * header.height * Components(header.kind);
  if (header.kind == Kind::kBitmap) {
    // Binary rows are padded to whole bytes: 10 x 3 pixels take 2 bytes a row, 6 in all, against
    // 30 digits as text.
    return header.plain ? samples : (static_cast<uint64_t>(header.width) + 7) / 8 * header.height;
  }
  // Four samples take at least four digits and three separators, 7 bytes.
  if (header.plain) return samples * 2 - 1;  // digits with a separator between them
  return samples * (header.maxValue > 255 ? 2 : 1);
}

bool ReadHeader(ByteReader& in, PnmHeader& header, std::string& reason) {
  // Checks the remaining bytes without moving the reader, and guarantees that the digit read below
  // is '1' to '6'.
  if (!IsPnmFile(in.Rest())) {
    reason = "PNM: not a PNM file";
    return false;
  }
  in.U8();  // 'P'
  const uint8_t digit = in.U8();
  const int number = digit - '0';
  header.plain = number <= 3;
  // The kinds repeat every three digits: 1 and 4 leave 1 (bitmap), 2 and 5 leave 2 (grey), 3 and 6
  // leave 0 (colour).
  header.kind = (number % 3 == 1) ? Kind::kBitmap : (number % 3 == 2) ? Kind::kGrey : Kind::kColour;
  bool ok = ReadTextNumber(in, true, kMaxSide, header.width) && ReadTextNumber(in, true, kMaxSide, header.height);
  if (ok && header.kind != Kind::kBitmap) {
    ok = ReadTextNumber(in, true, kMaxSampleValue, header.maxValue) && header.maxValue > 0;
  }
  // One whitespace character ends the header of the binary forms.
  if (ok && !header.plain) ok = IsTextSpace(in.U8());
  // Stopping exactly at the end counts as truncated too, not only reading past it.
  if (!ok) reason = in.Failed() || in.AtEnd() ? "PNM: file is truncated" : "PNM: damaged header";
  return ok;
}

bool ReadPixels(ByteReader& in, const PnmHeader& header, CxImage& image) {
  SampleReader samples(in, header);
  const uint32_t width = header.width;
  for (uint32_t row = 0; row < header.height; ++row) {
    const uint32_t y = header.height - 1 - row;
    uint8_t* target = image.GetBits(y);
    if (header.kind == Kind::kBitmap && !header.plain) {  // 1 is black: the inverted index
      // Each row starts on a new byte with eight pixels to a byte, so whole rows are copied with
      // their bits flipped: 0xA0 becomes 0x5F. This relies on the picture having one bit per
      // pixel.
      const auto bytes = in.Bytes((width + 7) / 8);
      if (bytes.empty()) return false;
      std::transform(bytes.begin(), bytes.end(), target, [](uint8_t b) { return static_cast<uint8_t>(~b); });
      continue;
    }
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t value = 0;
      if (header.kind == Kind::kBitmap) {
        if (!samples.NextBit(value)) return false;
        image.SetPixelIndex(x, y, static_cast<uint8_t>(1 - value));
      } else if (header.kind == Kind::kGrey) {
        if (!samples.Next(value)) return false;
        image.SetPixelIndex(x, y, GreyIndex(value, header.maxValue));
      } else {
        // The file gives red first while the picture stores blue first, so the offset counts down
        // from 2.
        for (int channel = 2; channel >= 0; --channel) {  // red, green, blue
          if (!samples.Next(value)) return false;
          target[3 * x + channel] = ScaleTo8Bits(value, header.maxValue);
        }
      }
    }
  }
  return true;
}

}  // namespace

// "P1" to "P6" and the whitespace (or comment) that must follow the magic number.
bool IsPnmFile(const FileHead& head) {
  const FileBytes file = head.Bytes();
  return file.size() >= 3 && file[0] == 'P' && file[1] >= '1' && file[1] <= '6' && (IsTextSpace(file[2]) || file[2] == '#');
}

bool ProbePnmSize(const FileHead& head, uint32_t& width, uint32_t& height) {
  ByteReader in(head.Bytes());
  PnmHeader header;
  std::string reason;
  // The whole header must lie within the head, including the maximum value, or the probe fails.
  // The outputs are set only on success.
  if (!ReadHeader(in, header, reason) || header.width == 0 || header.height == 0) return false;
  width = header.width;
  height = header.height;
  return true;
}

bool DecodePnm(FileBytes file, CxImage& image) {
  ByteReader in(file);
  PnmHeader header;
  std::string reason;
  if (!ReadHeader(in, header, reason)) return DecodeFailure(image, reason);
  if (!CheckPictureSize(image, "PNM", header.width, header.height)) return false;
  // Only a lower bound for text samples, which may have more digits or spaces, so ReadPixels still
  // checks every read.
  if (MinimumDataBytes(header) > in.Remaining()) return Truncated(image, "PNM");
  const uint32_t bits = header.kind == Kind::kColour ? 24 : GreyPictureBits(header.maxValue);
  if (!CreateDecodedPicture(image, "PNM", header.width, header.height, bits, kImagePnm)) return false;
  image.SetGrayPalette();
  if (!ReadPixels(in, header, image)) {
    return DecodeFailure(image, in.Failed() || in.AtEnd() ? "PNM: file is truncated" : "PNM: damaged pixel data");
  }
  return true;
}

bool EncodePnm(const CxImage& image, const EncodeExtras&, OutputBytes& out, std::string& error) {
  if (!RequirePicture(image, error) || !CheckRgbOrGrey(image, error)) return false;
  const uint32_t width = image.GetWidth();
  const uint32_t height = image.GetHeight();
  const bool colour = image.GetBpp() == 24;
  ByteWriter writer(out);
  // The maximum of 255 keeps samples to one byte, and the last newline is the single whitespace
  // that ReadHeader expects before the data.
  writer.Text(std::string(colour ? "P6" : "P5") + "\n" + std::to_string(width) + " " + std::to_string(height) +
              "\n255\n");
  for (uint32_t row = 0; row < height; ++row) {
    const uint32_t y = height - 1 - row;
    const uint8_t* bits = image.GetBits(y);
    for (uint32_t x = 0; x < width; ++x) {
      if (colour) {
        writer.U8(bits[3 * x + 2]);
        writer.U8(bits[3 * x + 1]);
        writer.U8(bits[3 * x]);
      } else {
        writer.U8(image.GetPixelIndex(x, y));
      }
    }
  }
  return true;
}

}  // namespace codecs

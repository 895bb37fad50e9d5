// The size a JPEG file's start-of-frame segment states. The segments before it (EXIF
// with its thumbnail, colour profiles, XMP) may run past the file's head; they are
// skipped by their lengths, reading only the marker of each.
#include <algorithm>
#include <vector>

#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/ProbedSize.h"

namespace codecs {
namespace {

bool IsStartOfFrame(uint8_t marker) {
  // SOF0..SOF15 less DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Segments looked at before giving up: far more than any encoder writes before the frame.
constexpr int kMostSegments = 1024;

}  // namespace

bool ProbeJpegSize(const FileHead& head, uint32_t& width, uint32_t& height) {
  uint64_t position = 2;
  std::vector<uint8_t> bytes;
  for (int segment = 0; segment < kMostSegments; ++segment) {
    // A marker, its fill bytes, then the segment's length and (for a frame) its size.
    constexpr size_t kMarkerBytes = 16;
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(kMarkerBytes, head.FileSize() - std::min(position, head.FileSize())));
    if (!head.Read(position, wanted, bytes)) return false;
    ByteReader reader(bytes);
    if (reader.U8() != 0xFF) return false;
    uint8_t marker = reader.U8();
    while (marker == 0xFF) marker = reader.U8();  // fill bytes
    if (reader.Failed()) return false;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      position += reader.Position();
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // the picture ended or its data began
    const uint16_t length = reader.U16Be();
    if (IsStartOfFrame(marker)) {
      reader.Skip(1);  // sample precision
      const int64_t h = reader.U16Be();
      return ProbedSize(reader, reader.U16Be(), h, width, height);
    }
    if (reader.Failed() || length < 2) return false;
    position += reader.Position() - 2 + length;
  }
  return false;
}

}  // namespace codecs

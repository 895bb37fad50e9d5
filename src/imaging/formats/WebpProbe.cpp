// The size a WebP file's first chunk states: the canvas of an extended file, or the
// frame of a simple lossless or lossy one; and the frames of an animation its head holds.
#include <algorithm>
#include <cstring>

#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/ProbedSize.h"

namespace codecs {

bool ProbeWebpSize(const FileHead& head, uint32_t& width, uint32_t& height) {
  ByteReader reader(head.Bytes());
  reader.Seek(12);
  const uint32_t chunk = reader.U32Be();
  if (chunk == 0x56503858) {  // "VP8X": the canvas, sides less one in 24 bits
    reader.Seek(24);
    const int64_t w = int64_t{reader.U16Le()} + (int64_t{reader.U8()} << 16) + 1;
    const int64_t h = int64_t{reader.U16Le()} + (int64_t{reader.U8()} << 16) + 1;
    return ProbedSize(reader, w, h, width, height);
  }
  if (chunk == 0x5650384C) {  // "VP8L": sides less one in 14 bits each, after the signature byte
    reader.Seek(21);
    const uint32_t bits = reader.U32Le();
    return ProbedSize(reader, (bits & 0x3FFF) + 1, (bits >> 14 & 0x3FFF) + 1, width, height);
  }
  if (chunk == 0x56503820) {  // "VP8 ": sides in 14 bits after the frame tag and start code
    reader.Seek(26);
    const int64_t w = reader.U16Le() & 0x3FFF;
    return ProbedSize(reader, w, reader.U16Le() & 0x3FFF, width, height);
  }
  return false;
}

uint64_t ProbeWebpFrames(const FileHead& file, size_t& walked) {
  const std::span<const uint8_t> head = file.Bytes();
  uint64_t frames = 0;
  size_t offset = 12;  // the RIFF header
  walked = 0;
  while (offset + 8 <= head.size()) {
    const uint32_t size = uint32_t{head[offset + 4]} | uint32_t{head[offset + 5]} << 8 |
                          uint32_t{head[offset + 6]} << 16 | uint32_t{head[offset + 7]} << 24;
    const uint64_t next = offset + 8 + uint64_t{size} + (size & 1);
    if (next > head.size()) break;
    if (std::memcmp(head.data() + offset, "ANMF", 4) == 0) ++frames;
    offset = static_cast<size_t>(next);
    walked = offset;
  }
  return std::max<uint64_t>(frames, 1);
}

}  // namespace codecs

#include "imaging/formats/SizeProbes.h"

#include <cstdlib>
#include <vector>

#include "imaging/formats/common/ByteReader.h"
#include "imaging/formats/heif/HeifItems.h"
#include "imaging/formats/jpeg/JpegSegments.h"
#include "imaging/formats/common/IsoBoxes.h"

namespace codecs {

namespace {

bool Answer(const ByteReader& reader, int64_t w, int64_t h, uint32_t& width, uint32_t& height) {
  if (reader.Failed() || w <= 0 || h <= 0 || w > UINT32_MAX || h > UINT32_MAX) return false;
  width = static_cast<uint32_t>(w);
  height = static_cast<uint32_t>(h);
  return true;
}

bool IsStartOfFrame(uint8_t marker) {
  // SOF0..SOF15 less DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

bool ProbeBmpSize(std::span<const uint8_t> head, uint32_t& width, uint32_t& height) {
  ByteReader reader(head);
  reader.Seek(14);
  const uint32_t headerSize = reader.U32Le();
  if (headerSize == 12) {  // the OS/2 header has 16-bit sides
    const int64_t w = reader.U16Le();
    return Answer(reader, w, reader.U16Le(), width, height);
  }
  const int64_t w = static_cast<int32_t>(reader.U32Le());
  const int64_t h = static_cast<int32_t>(reader.U32Le());
  return Answer(reader, w, std::llabs(h), width, height);  // rows stored top-down have a negative height
}

bool ProbeGifSize(std::span<const uint8_t> head, uint32_t& width, uint32_t& height) {
  ByteReader reader(head);
  reader.Seek(6);
  const int64_t w = reader.U16Le();
  return Answer(reader, w, reader.U16Le(), width, height);
}

bool ProbeJpegSize(std::span<const uint8_t> head, uint32_t& width, uint32_t& height) {
  JpegSegmentReader segments(head);
  while (const std::optional<JpegSegment> segment = segments.Next()) {
    // The picture ended or its data began.
    if (segment->marker == kJpegEndOfImage || segment->marker == kJpegStartOfScan) return false;
    if (!IsStartOfFrame(segment->marker)) continue;
    ByteReader reader(segment->data);
    reader.Skip(1);  // sample precision
    const int64_t h = reader.U16Be();
    return Answer(reader, reader.U16Be(), h, width, height);
  }
  return false;
}

// The largest image spatial extent ("ispe") among the item properties of the file's
// "meta" box: the size of the primary picture or of its grid, unless a tile of the grid
// is larger still (a small picture cut from one coded tile), which libheif then decodes
// whole, or the canvas a grid or overlay states in its own data is (libheif puts the
// picture together at that size). Thumbnails are smaller.
bool ProbeHeifSize(std::span<const uint8_t> head, uint32_t& width, uint32_t& height) {
  constexpr uint32_t kMeta = 0x6D657461;        // "meta"
  constexpr uint32_t kProperties = 0x69707270;  // "iprp", item properties
  constexpr uint32_t kContainer = 0x6970636F;   // "ipco", the properties themselves
  constexpr uint32_t kExtent = 0x69737065;      // "ispe"
  ByteReader reader(head);
  size_t end = EnterBox(reader, head.size(), kMeta);
  reader.Skip(4);  // the meta box's version and flags
  end = EnterBox(reader, end, kProperties);
  end = EnterBox(reader, end, kContainer);
  uint64_t largest = 0;
  uint32_t type = 0;
  size_t boxEnd = 0;
  while (NextBox(reader, end, type, boxEnd)) {
    if (type == kExtent) {
      reader.Skip(4);  // version and flags
      const uint32_t extentWidth = reader.U32Be();
      const uint32_t extentHeight = reader.U32Be();
      if (!reader.Failed() && uint64_t{extentWidth} * extentHeight > largest) {
        largest = uint64_t{extentWidth} * extentHeight;
        width = extentWidth;
        height = extentHeight;
      }
    }
    reader.Seek(boxEnd);
  }
  std::vector<PixelSize> canvases;
  DerivedCanvasSizes(head, canvases);  // those whose data lies within the first bytes
  for (const PixelSize& canvas : canvases) {
    if (canvas.Pixels() > largest) {
      largest = canvas.Pixels();
      width = canvas.width;
      height = canvas.height;
    }
  }
  return largest > 0;
}

// The image header box that opens the JP2 header box; the code stream may lie far beyond
// the first bytes, behind boxes of any length.
bool ProbeJp2Size(std::span<const uint8_t> head, uint32_t& width, uint32_t& height) {
  constexpr uint32_t kHeaderBox = 0x6A703268;       // "jp2h"
  constexpr uint32_t kImageHeaderBox = 0x69686472;  // "ihdr"
  ByteReader reader(head);
  const size_t end = EnterBox(reader, head.size(), kHeaderBox);
  uint32_t type = 0;
  size_t boxEnd = 0;
  if (!NextBox(reader, end, type, boxEnd) || type != kImageHeaderBox) return false;
  const int64_t h = reader.U32Be();
  return Answer(reader, reader.U32Be(), h, width, height);
}

// The size header right after the start of the code stream: the canvas less its offset.
bool ProbeJpcSize(std::span<const uint8_t> head, uint32_t& width, uint32_t& height) {
  ByteReader reader(head);
  reader.Seek(8);  // start of code stream, size header marker, its length and capabilities
  const int64_t right = reader.U32Be();
  const int64_t bottom = reader.U32Be();
  const int64_t left = reader.U32Be();
  const int64_t top = reader.U32Be();
  return Answer(reader, right - left, bottom - top, width, height);
}

bool ProbePngSize(std::span<const uint8_t> head, uint32_t& width, uint32_t& height) {
  ByteReader reader(head);
  reader.Seek(16);  // signature, then the IHDR chunk's length and type
  const int64_t w = reader.U32Be();
  return Answer(reader, w, reader.U32Be(), width, height);
}

bool ProbeWebpSize(std::span<const uint8_t> head, uint32_t& width, uint32_t& height) {
  ByteReader reader(head);
  reader.Seek(12);
  const uint32_t chunk = reader.U32Be();
  if (chunk == 0x56503858) {  // "VP8X": the canvas, sides less one in 24 bits
    reader.Seek(24);
    const int64_t w = int64_t{reader.U16Le()} + (int64_t{reader.U8()} << 16) + 1;
    const int64_t h = int64_t{reader.U16Le()} + (int64_t{reader.U8()} << 16) + 1;
    return Answer(reader, w, h, width, height);
  }
  if (chunk == 0x5650384C) {  // "VP8L": sides less one in 14 bits each, after the signature byte
    reader.Seek(21);
    const uint32_t bits = reader.U32Le();
    return Answer(reader, (bits & 0x3FFF) + 1, (bits >> 14 & 0x3FFF) + 1, width, height);
  }
  if (chunk == 0x56503820) {  // "VP8 ": sides in 14 bits after the frame tag and start code
    reader.Seek(26);
    const int64_t w = reader.U16Le() & 0x3FFF;
    return Answer(reader, w, reader.U16Le() & 0x3FFF, width, height);
  }
  return false;
}

}  // namespace codecs

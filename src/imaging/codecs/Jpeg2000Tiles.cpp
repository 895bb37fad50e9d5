#include "imaging/codecs/Jpeg2000Tiles.h"

#include <vector>

#include "imaging/codecs/ByteReader.h"

namespace codecs {
namespace {

constexpr uint32_t kJp2Signature = 0x6A502020;  // "jP  ", the first box
constexpr uint32_t kCodeStreamBox = 0x6A703263;  // "jp2c"
constexpr uint16_t kStartOfCodeStream = 0xFF4F;
constexpr uint16_t kStartOfTile = 0xFF90;
constexpr uint16_t kEndOfCodeStream = 0xFFD9;

// The jp2c box's contents of a JP2 file, the whole file for a bare code stream; empty
// when a JP2 file has none.
FileBytes CodeStreamOf(FileBytes file) {
  ByteReader boxes(file);
  boxes.Skip(4);
  if (boxes.U32Be() != kJp2Signature) return file;
  boxes.Seek(0);
  while (!boxes.AtEnd() && !boxes.Failed()) {
    const size_t start = boxes.Position();
    uint64_t length = boxes.U32Be();
    const uint32_t type = boxes.U32Be();
    if (length == 1) length = (uint64_t{boxes.U32Be()} << 32) | boxes.U32Be();
    const size_t header = boxes.Position() - start;
    if (length == 0) length = file.size() - start;  // the last box runs to the end
    if (boxes.Failed() || length < header || length > file.size() - start) return {};
    if (type == kCodeStreamBox) return file.subspan(boxes.Position(), static_cast<size_t>(length - header));
    boxes.Seek(static_cast<size_t>(start + length));
  }
  return {};
}

}  // namespace

bool CodeStreamHasEveryTile(FileBytes file, uint32_t tileCount) {
  ByteReader stream(CodeStreamOf(file));
  if (stream.U16Be() != kStartOfCodeStream) return false;
  std::vector<bool> seen(tileCount, false);
  uint32_t missing = tileCount;
  while (missing > 0 && !stream.Failed()) {
    const size_t start = stream.Position();
    const uint16_t marker = stream.U16Be();
    if (marker == kEndOfCodeStream) break;
    const uint16_t length = stream.U16Be();
    if (marker != kStartOfTile) {
      if (length < 2) break;
      stream.Skip(length - 2u);
      continue;
    }
    const uint16_t tile = stream.U16Be();
    const uint32_t partLength = stream.U32Be();
    if (stream.Failed()) break;
    if (tile < tileCount && !seen[tile]) {
      seen[tile] = true;
      --missing;
    }
    // A length of 0 marks the last tile part, which runs to the end of the stream.
    if (partLength == 0 || !stream.Seek(start + partLength)) break;
  }
  return missing == 0;
}

}  // namespace codecs

#include "imaging/formats/jpeg2000/Jpeg2000Tiles.h"

#include <optional>
#include <vector>

#include "imaging/formats/common/ByteReader.h"
#include "imaging/formats/common/IsoBoxes.h"

namespace codecs {
namespace {

constexpr uint32_t kJp2Signature = 0x6A502020;  // "jP  ", the first box
constexpr uint32_t kCodeStreamBox = 0x6A703263;  // "jp2c"
constexpr uint16_t kStartOfCodeStream = 0xFF4F;
constexpr uint16_t kSizeHeader = 0xFF51;
constexpr uint16_t kStartOfTile = 0xFF90;
constexpr uint16_t kEndOfCodeStream = 0xFFD9;
constexpr uint64_t kMaxTiles = 65535;
constexpr uint64_t kSmallestTilePart = 14;

// The jp2c box's contents of a JP2 file, the whole file for a bare code stream; empty
// when a JP2 file has none.
FileBytes CodeStreamOf(FileBytes file) {
  ByteReader boxes(file);
  boxes.Skip(4);
  if (boxes.U32Be() != kJp2Signature) return file;
  boxes.Seek(0);
  const size_t end = EnterBox(boxes, file.size(), kCodeStreamBox);
  return end == 0 ? FileBytes{} : file.subspan(boxes.Position(), end - boxes.Position());
}

// Tiles of the grid in the size header right after the start of the code stream, left
// at the stream's first marker after it; nullopt when the header is not one.
std::optional<uint64_t> TileCount(ByteReader& stream) {
  if (stream.U16Be() != kStartOfCodeStream || stream.U16Be() != kSizeHeader) return std::nullopt;
  const size_t start = stream.Position();
  const uint16_t length = stream.U16Be();
  stream.Skip(2);  // capabilities
  const uint64_t width = stream.U32Be();
  const uint64_t height = stream.U32Be();
  stream.Skip(8);  // picture offset
  const uint64_t tileWidth = stream.U32Be();
  const uint64_t tileHeight = stream.U32Be();
  const uint64_t tileLeft = stream.U32Be();
  const uint64_t tileTop = stream.U32Be();
  if (stream.Failed() || !stream.Seek(start + length) || tileWidth == 0 || tileHeight == 0 || tileLeft >= width ||
      tileTop >= height) {
    return std::nullopt;
  }
  return ((width - tileLeft + tileWidth - 1) / tileWidth) * ((height - tileTop + tileHeight - 1) / tileHeight);
}

}  // namespace

const char* CodeStreamFault(FileBytes file) {
  ByteReader stream(CodeStreamOf(file));
  const std::optional<uint64_t> tiles = TileCount(stream);
  if (!tiles) return nullptr;
  // Each tile needs a tile part of at least 14 bytes (its header and start of data), and
  // a stream has at most 65535 tiles.
  if (*tiles > kMaxTiles || *tiles * kSmallestTilePart > stream.Remaining()) {
    return "JPEG 2000: more tiles than the code stream can hold";
  }
  const auto tileCount = static_cast<uint32_t>(*tiles);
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
    if (partLength == 0) break;
    if (!stream.Seek(start + partLength)) return "JPEG 2000: a tile part runs past the end of the file";
  }
  return missing == 0 ? nullptr : "JPEG 2000: tiles are missing";
}

}  // namespace codecs

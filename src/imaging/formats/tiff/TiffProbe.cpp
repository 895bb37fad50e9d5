// The size of a TIFF file's first page, from the width and length entries of its first
// directory. libtiff writes the directory after the page's strips or tiles, so it is
// read where the header points, not from the head.
#include <algorithm>
#include <vector>

#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/ProbedSize.h"

namespace codecs {
namespace {

constexpr uint16_t kImageWidth = 256;
constexpr uint16_t kImageLength = 257;
constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
constexpr uint16_t kLong8 = 16;  // BigTIFF only
// Entries are sorted by tag, and the width and length come before any but the subfile
// types: a few entries hold them.
constexpr uint64_t kEntriesLookedAt = 16;

// Byte order and entry layout of classic TIFF or BigTIFF.
struct Layout {
  bool little = true;
  bool big = false;  // BigTIFF: 64-bit counts and offsets, 20-byte entries
  uint64_t Load(const uint8_t* bytes, size_t size) const {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) value = little ? value | uint64_t{bytes[i]} << (8 * i) : value << 8 | bytes[i];
    return value;
  }
};

}  // namespace

bool ProbeTiffSize(const FileHead& head, uint32_t& width, uint32_t& height) {
  if (!IsTiffFile(head)) return false;
  const FileBytes start = head.Bytes();
  Layout layout;
  layout.little = start[0] == 'I';
  layout.big = layout.Load(start.data() + 2, 2) == 43;
  std::vector<uint8_t> bytes;
  uint64_t directory = 0;
  if (layout.big) {
    if (!head.Read(8, 8, bytes)) return false;
    directory = layout.Load(bytes.data(), 8);
  } else {
    directory = layout.Load(start.data() + 4, 4);
  }
  const size_t countBytes = layout.big ? 8 : 2;
  const size_t entryBytes = layout.big ? 20 : 12;
  if (!head.Read(directory, countBytes, bytes)) return false;
  const uint64_t count = std::min(layout.Load(bytes.data(), countBytes), kEntriesLookedAt);
  if (!head.Read(directory + countBytes, static_cast<size_t>(count) * entryBytes, bytes)) return false;
  int64_t sides[2] = {0, 0};
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* entry = bytes.data() + i * entryBytes;
    const uint64_t tag = layout.Load(entry, 2);
    const uint64_t type = layout.Load(entry + 2, 2);
    if (tag != kImageWidth && tag != kImageLength) continue;
    const uint8_t* value = entry + (layout.big ? 12 : 8);
    const size_t valueBytes = type == kShort ? 2 : type == kLong ? 4 : type == kLong8 && layout.big ? 8 : 0;
    if (valueBytes == 0) return false;
    sides[tag - kImageWidth] = static_cast<int64_t>(std::min<uint64_t>(layout.Load(value, valueBytes), INT64_MAX));
  }
  const ByteReader done(FileBytes{});
  return ProbedSize(done, sides[0], sides[1], width, height);
}

}  // namespace codecs

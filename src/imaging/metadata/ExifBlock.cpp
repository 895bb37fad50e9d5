/*
 * Parses an EXIF block into directories of entry positions, then reads and patches values at those
 * positions in bytes the caller supplies. Parse checks the header, reads IFD0 and follows its
 * links, with one list of visited positions shared by the whole walk. ReadIfd does the bounds
 * checks that the later accessors rely on, so the bytes given to them must still have the parsed
 * block's layout.
 */
#include "imaging/metadata/ExifBlock.h"

#include <algorithm>

#include "imaging/picture/ByteOrder.h"

namespace imaging {
namespace {

constexpr uint16_t kTiffMagic = 42;
constexpr size_t kHeaderSize = 8;
constexpr size_t kEntrySize = 12;
constexpr size_t kValueField = 8;

}  // namespace

// The 0 for an unknown type makes ReadIfd keep the entry with a valueSize of 0, which marks its
// value as unusable.
size_t ExifTypeSize(uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7:  // BYTE, ASCII, SBYTE, UNDEFINED
      return 1;
    case 3: case 8:  // SHORT, SSHORT
      return 2;
    case 4: case 9: case 11: case 13:  // LONG, SLONG, FLOAT, IFD
      return 4;
    case 5: case 10: case 12:  // RATIONAL, SRATIONAL, DOUBLE
      return 8;
    default:
      return 0;
  }
}

// The first match wins when a tag is repeated. The pointer goes into `entries` and lasts as long
// as that vector is unchanged.
const ExifEntry* ExifIfd::Find(uint16_t tag) const {
  const auto found = std::find_if(entries.begin(), entries.end(), [tag](const ExifEntry& e) { return e.tag == tag; });
  return found == entries.end() ? nullptr : &*found;
}

// No bounds check here: the caller must know that the two bytes at `position` exist.
uint16_t ExifBlock::Read16(std::span<const uint8_t> bytes, size_t position) const {
  return bigEndian_ ? LoadBe16(bytes.data() + position) : LoadLe16(bytes.data() + position);
}

uint32_t ExifBlock::Read32(std::span<const uint8_t> bytes, size_t position) const {
  return bigEndian_ ? LoadBe32(bytes.data() + position) : LoadLe32(bytes.data() + position);
}

// 0x0112 is written as 01 12 in big-endian order and as 12 01 in little-endian order.
void WriteExif16(std::span<uint8_t> bytes, size_t position, uint16_t value, bool bigEndian) {
  bytes[position + (bigEndian ? 0 : 1)] = static_cast<uint8_t>(value >> 8);
  bytes[position + (bigEndian ? 1 : 0)] = static_cast<uint8_t>(value);
}

void WriteExif32(std::span<uint8_t> bytes, size_t position, uint32_t value, bool bigEndian) {
  for (size_t i = 0; i < 4; ++i) {
    const size_t shift = bigEndian ? 24 - 8 * i : 8 * i;
    bytes[position + i] = static_cast<uint8_t>(value >> shift);
  }
}

void ExifBlock::Write16(std::span<uint8_t> bytes, size_t position, uint16_t value) const {
  WriteExif16(bytes, position, value, bigEndian_);
}

void ExifBlock::Write32(std::span<uint8_t> bytes, size_t position, uint32_t value) const {
  WriteExif32(bytes, position, value, bigEndian_);
}

std::optional<uint16_t> ExifBlock::Short(std::span<const uint8_t> bytes, const ExifIfd& ifd, uint16_t tag) const {
  const ExifEntry* entry = ifd.Find(tag);
  // valueSize needs no test: one SHORT lies inside its entry, and ReadIfd has checked that the
  // entries fit.
  if (entry == nullptr || entry->type != kExifShort || entry->count != 1) return std::nullopt;
  return Read16(bytes, entry->value);
}

std::optional<double> ExifBlock::Rational(std::span<const uint8_t> bytes, const ExifIfd& ifd, uint16_t tag) const {
  const ExifEntry* entry = ifd.Find(tag);
  // Eight bytes do not fit in the entry, so the value lies elsewhere and valueSize tells whether
  // that place is in the block.
  if (entry == nullptr || entry->type != kExifRational || entry->count != 1 || entry->valueSize == 0) {
    return std::nullopt;
  }
  const uint32_t denominator = Read32(bytes, entry->value + 4);
  if (denominator == 0) return std::nullopt;
  return static_cast<double>(Read32(bytes, entry->value)) / denominator;
}

std::optional<ExifIfd> ExifBlock::ReadIfd(uint64_t position, std::vector<size_t>& visited) const {
  const uint64_t size = bytes_.size();
  // A directory cannot start inside the header, which also rejects a link of 0. The 64-bit
  // position keeps these sums from wrapping.
  if (position < kHeaderSize || position + 2 > size) return std::nullopt;
  if (std::find(visited.begin(), visited.end(), position) != visited.end()) return std::nullopt;
  const uint16_t count = Read16(bytes_, position);
  // Two bytes of count, the entries and a 4-byte link: 3 entries at position 8 end at 8 + 2 + 36 +
  // 4 = 50, with the link at 46.
  const uint64_t end = position + 2 + uint64_t{count} * kEntrySize + 4;
  if (end > size) return std::nullopt;
  visited.push_back(static_cast<size_t>(position));
  ExifIfd ifd;
  ifd.position = static_cast<size_t>(position);
  ifd.nextLink = static_cast<size_t>(end - 4);
  ifd.entries.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    ExifEntry entry;
    entry.position = ifd.position + 2 + i * kEntrySize;
    entry.tag = Read16(bytes_, entry.position);
    entry.type = Read16(bytes_, entry.position + 2);
    entry.count = Read32(bytes_, entry.position + 4);
    const uint64_t valueSize = uint64_t{ExifTypeSize(entry.type)} * entry.count;
    // Values of up to 4 bytes sit in the entry, such as two SHORTs; a RATIONAL takes 8, so the
    // field holds its offset instead.
    const uint64_t value = valueSize <= 4 ? entry.position + kValueField : Read32(bytes_, entry.position + kValueField);
    if (valueSize > 0 && value + valueSize <= size && (valueSize <= 4 || value >= kHeaderSize)) {
      entry.value = static_cast<size_t>(value);
      entry.valueSize = static_cast<size_t>(valueSize);
    }
    // An entry with an unusable value is kept too, so the list matches the stored count and
    // positions.
    ifd.entries.push_back(entry);
  }
  return ifd;
}

std::optional<ExifIfd> ExifBlock::Linked(const ExifIfd& from, uint16_t tag, std::vector<size_t>& visited) const {
  const ExifEntry* link = from.Find(tag);
  if (link == nullptr || link->count != 1 || (link->type != kExifLong && link->type != kExifIfd) ||
      link->valueSize != 4) {
    return std::nullopt;
  }
  return ReadIfd(Read32(bytes_, link->value), visited);
}

std::optional<ExifIfd> ExifBlock::IfdAt(std::span<const uint8_t> bytes, uint64_t position) const {
  // Parse has let go of its bytes, so a temporary block with the same byte order does the reading.
  // Its visited list is new: directories Parse already took can be read again.
  ExifBlock reader(bytes);
  reader.bigEndian_ = bigEndian_;
  std::vector<size_t> visited;
  return reader.ReadIfd(position, visited);
}

std::optional<ExifBlock> ExifBlock::Parse(std::span<const uint8_t> tiff) {
  if (tiff.size() < kHeaderSize) return std::nullopt;
  ExifBlock block(tiff);
  if (tiff[0] == 'M' && tiff[1] == 'M') {
    block.bigEndian_ = true;
  } else if (!(tiff[0] == 'I' && tiff[1] == 'I')) {
    return std::nullopt;
  }
  if (block.Read16(tiff, 2) != kTiffMagic) return std::nullopt;
  std::vector<size_t> visited;
  auto ifd0 = block.ReadIfd(block.Read32(tiff, 4), visited);
  if (!ifd0) return std::nullopt;
  block.ifd0_ = std::move(*ifd0);
  // The order decides who gets a shared directory: if the GPS link points at the Exif directory,
  // Exif has it and GPS stays absent. Only IFD0 is required; the others may fail.
  block.exif_ = block.Linked(block.ifd0_, kExifTagExifIfd, visited);
  block.gps_ = block.Linked(block.ifd0_, kExifTagGpsIfd, visited);
  if (block.exif_) block.interop_ = block.Linked(*block.exif_, kExifTagInteropIfd, visited);
  const uint32_t next = block.Read32(tiff, block.ifd0_.nextLink);
  if (next != 0) block.ifd1_ = block.ReadIfd(next, visited);
  block.bytes_ = {};  // the parse keeps positions only; reads and writes name their bytes
  return block;
}

}  // namespace imaging

/*
 * Looks up single values in IFD0 without building a list of entries. The constructor checks the
 * header and notes where the directory starts; each lookup then scans the entries for a tag and
 * type, through reads that check their bounds.
 */
#include "imaging/metadata/ExifDirectory.h"

#include <cstring>

#include "imaging/formats/common/ByteReader.h"

namespace codecs {
namespace {

constexpr uint8_t kExifMarker[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr uint16_t kTiffMagic = 42;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeRational = 5;
constexpr size_t kEntrySize = 12;
constexpr size_t kValueField = 8;  // offset of the value inside an entry

}  // namespace

std::span<const uint8_t> ExifTiffStructure(std::span<const uint8_t> exif) {
  if (exif.size() >= sizeof kExifMarker && std::memcmp(exif.data(), kExifMarker, sizeof kExifMarker) == 0) {
    return exif.subspan(sizeof kExifMarker);
  }
  return exif;
}

ExifDirectory::ExifDirectory(std::span<const uint8_t> tiffStructure) : bytes_(tiffStructure) {
  // Returning early, here or below, leaves the entry count at 0, so lookups find nothing.
  if (bytes_.size() < 8) return;
  if (bytes_[0] == 'I' && bytes_[1] == 'I') {
    bigEndian_ = false;
  } else if (bytes_[0] == 'M' && bytes_[1] == 'M') {
    bigEndian_ = true;
  } else {
    return;
  }
  uint16_t magic = 0;
  uint32_t directory = 0;
  uint16_t count = 0;
  if (!Read16(2, magic) || magic != kTiffMagic || !Read32(4, directory) || !Read16(directory, count)) return;
  directory_ = directory;
  entryCount_ = count;
}

// `value` counts only when the result is true.
bool ExifDirectory::Read16(size_t offset, uint16_t& value) const {
  ByteReader reader(bytes_);
  if (!reader.Seek(offset)) return false;
  value = bigEndian_ ? reader.U16Be() : reader.U16Le();
  return !reader.Failed();
}

bool ExifDirectory::Read32(size_t offset, uint32_t& value) const {
  ByteReader reader(bytes_);
  if (!reader.Seek(offset)) return false;
  value = bigEndian_ ? reader.U32Be() : reader.U32Le();
  return !reader.Failed();
}

std::optional<size_t> ExifDirectory::FindEntry(uint16_t tag, uint16_t type) const {
  for (size_t i = 0; i < entryCount_; ++i) {
    // The entries follow the 2-byte count: with the directory at 8, the second one is at 8 + 2 +
    // 12 = 22.
    const size_t entry = directory_ + 2 + i * kEntrySize;
    uint16_t entryTag = 0;
    uint16_t entryType = 0;
    if (!Read16(entry, entryTag) || !Read16(entry + 2, entryType)) return std::nullopt;
    // An entry with the right tag but another type is passed over, and the search goes on.
    if (entryTag == tag && entryType == type) return entry;
  }
  return std::nullopt;
}

std::optional<uint16_t> ExifDirectory::Short(uint16_t tag) const {
  uint16_t value = 0;
  const auto entry = FindEntry(tag, kTypeShort);
  // A SHORT fills the first two bytes of the value field in either byte order.
  if (!entry || !Read16(*entry + kValueField, value)) return std::nullopt;
  return value;
}

std::optional<double> ExifDirectory::Rational(uint16_t tag) const {
  uint32_t offset = 0;
  uint32_t numerator = 0;
  uint32_t denominator = 0;
  const auto entry = FindEntry(tag, kTypeRational);
  // The field holds an offset, since a RATIONAL's 8 bytes do not fit there: numerator first,
  // denominator 4 bytes on.
  if (!entry || !Read32(*entry + kValueField, offset) || !Read32(offset, numerator) ||
      !Read32(size_t{offset} + 4, denominator) || denominator == 0) {
    return std::nullopt;
  }
  return static_cast<double>(numerator) / denominator;
}

}  // namespace codecs

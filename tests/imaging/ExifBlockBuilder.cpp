/*
 * Turns lists of entries into a little-endian TIFF structure. Link, Ascii and Rationals make
 * entries; LittleEndianBlock first fixes where every directory starts, then fills them in and
 * appends the longer values. Because the positions are known beforehand, a link may point to a
 * later directory.
 */
#include "ExifBlockBuilder.h"

#include <cstring>

namespace exiftest {
namespace {

void Put16(Bytes& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(Bytes& bytes, size_t at, uint32_t value) {
  Put16(bytes, at, value & 0xFFFF);
  Put16(bytes, at + 2, value >> 16);
}

void Append32(Bytes& bytes, uint32_t value) {
  bytes.resize(bytes.size() + 4);
  Put32(bytes, bytes.size() - 4, value);
}

}  // namespace

// The index becomes an offset only in LittleEndianBlock, so it must name a directory of the list
// given there.
Entry Link(uint16_t tag, int index) { return {tag, 4, 1, {}, index}; }

Entry Ascii(uint16_t tag, const char* text) {
  // The count includes the closing zero.
  const size_t size = std::strlen(text) + 1;
  return {tag, 2, static_cast<uint32_t>(size), Bytes(text, text + size)};
}

Entry Rationals(uint16_t tag, uint16_t type, std::initializer_list<std::pair<int32_t, int32_t>> values) {
  Entry entry{tag, type, static_cast<uint32_t>(values.size()), {}};
  for (const auto& [numerator, denominator] : values) {
    Append32(entry.value, static_cast<uint32_t>(numerator));
    Append32(entry.value, static_cast<uint32_t>(denominator));
  }
  return entry;
}

Bytes LittleEndianBlock(const std::vector<Directory>& directories) {
  std::vector<size_t> positions;
  size_t at = 8;
  for (const Directory& directory : directories) {
    positions.push_back(at);
    // Two bytes of count, 12 an entry and a four-byte next link, left zero: after a first
    // directory of 2 entries the second starts at 8 + 30 = 38.
    at += 2 + directory.size() * 12 + 4;
  }
  Bytes bytes(at, 0);
  bytes[0] = bytes[1] = 'I';
  Put16(bytes, 2, 42);
  Put32(bytes, 4, 8);
  for (size_t d = 0; d < directories.size(); ++d) {
    Put16(bytes, positions[d], static_cast<uint32_t>(directories[d].size()));
    for (size_t i = 0; i < directories[d].size(); ++i) {
      const Entry& entry = directories[d][i];
      const size_t field = positions[d] + 2 + i * 12;
      Put16(bytes, field, entry.tag);
      Put16(bytes, field + 2, entry.type);
      Put32(bytes, field + 4, entry.count);
      if (entry.link >= 0) {
        Put32(bytes, field + 8, static_cast<uint32_t>(positions[static_cast<size_t>(entry.link)]));
      } else if (entry.value.size() <= 4) {
        std::memcpy(bytes.data() + field + 8, entry.value.data(), entry.value.size());
      } else {
        // The current end is where the value will start, so the offset is written before the
        // insert.
        Put32(bytes, field + 8, static_cast<uint32_t>(bytes.size()));
        bytes.insert(bytes.end(), entry.value.begin(), entry.value.end());
      }
    }
  }
  return bytes;
}

}  // namespace exiftest

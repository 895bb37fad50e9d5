#pragma once
// Little-endian EXIF blocks put together entry by entry, for layouts no camera writes.
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace exiftest {

using Bytes = std::vector<uint8_t>;

struct Entry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  Bytes value;     // little-endian; more than four bytes go behind the directories
  int link = -1;   // when 0 or more: the entry holds the offset of that directory
};
using Directory = std::vector<Entry>;

// An entry holding the offset of directory `index`.
Entry Link(uint16_t tag, int index);
Entry Ascii(uint16_t tag, const char* text);
// RATIONAL (type 5) or SRATIONAL (type 10) values, numerator and denominator each.
Entry Rationals(uint16_t tag, uint16_t type, std::initializer_list<std::pair<int32_t, int32_t>> values);

// The header, then the directories one after another (IFD0 first, each with no next
// directory), then the values that do not fit their entries, in entry order.
Bytes LittleEndianBlock(const std::vector<Directory>& directories);

}  // namespace exiftest

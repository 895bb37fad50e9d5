// The orientation tag of EXIF metadata, from sound and from damaged blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/metadata/ExifOrientation.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Entry {
  uint16_t tag;
  uint16_t type;
  uint32_t value;  // SHORT values sit in the first two bytes of the value field
};

// A TIFF structure with one directory right after the header.
Bytes TiffStructure(bool bigEndian, const std::vector<Entry>& entries, uint32_t directory = 8,
                    uint16_t count = 0xFFFF) {
  Bytes bytes;
  auto put16 = [&](uint32_t v) {
    const auto high = static_cast<uint8_t>(v >> 8);
    const auto low = static_cast<uint8_t>(v);
    bytes.push_back(bigEndian ? high : low);
    bytes.push_back(bigEndian ? low : high);
  };
  auto put32 = [&](uint32_t v) {
    put16(bigEndian ? v >> 16 : v & 0xFFFF);
    put16(bigEndian ? v & 0xFFFF : v >> 16);
  };
  bytes = bigEndian ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
  put16(42);
  put32(directory);
  put16(count == 0xFFFF ? static_cast<uint16_t>(entries.size()) : count);
  for (const Entry& entry : entries) {
    put16(entry.tag);
    put16(entry.type);
    put32(1);
    if (entry.type == 3) {
      put16(entry.value);
      put16(0);
    } else {
      put32(entry.value);
    }
  }
  put32(0);
  return bytes;
}

Bytes WithMarker(Bytes tiff) {
  tiff.insert(tiff.begin(), {'E', 'x', 'i', 'f', 0, 0});
  return tiff;
}

Bytes Cut(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

constexpr uint16_t kOrientation = 0x0112;
constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
const Entry kMake{0x010F, 2, 0x1000};

TEST(ExifOrientation, ReadsTheTagAndIgnoresWhatIsDamagedOrOutOfRange) {
  struct Case {
    std::string name;
    Bytes exif;
    uint8_t expected;
  };
  const Bytes sound = TiffStructure(false, {kMake, {kOrientation, kShort, 6}});
  const Case cases[] = {
      {"little-endian", sound, 6},
      {"big-endian", TiffStructure(true, {{kOrientation, kShort, 8}}), 8},
      {"after the JPEG marker", WithMarker(TiffStructure(true, {kMake, {kOrientation, kShort, 3}})), 3},
      {"every value from 2 to 8 stands", TiffStructure(true, {{kOrientation, kShort, 7}}), 7},
      {"no orientation", TiffStructure(false, {kMake}), 1},
      {"value 0", TiffStructure(false, {{kOrientation, kShort, 0}}), 1},
      {"value 9", TiffStructure(false, {{kOrientation, kShort, 9}}), 1},
      {"type LONG", TiffStructure(false, {{kOrientation, kLong, 6}}), 1},
      {"entry cut in its value", Cut(sound, 8 + 2 + 12 + 9), 1},
      {"entry cut in its tag", Cut(sound, 8 + 2 + 12 + 1), 1},
      {"directory far outside", TiffStructure(false, {{kOrientation, kShort, 6}}, 0xFFFFFFF0u), 1},
      {"directory at the very end", TiffStructure(false, {{kOrientation, kShort, 6}}, 0xFFFFFFFFu), 1},
      {"more entries counted than stored", TiffStructure(false, {kMake}, 8, 60000), 1},
      {"counted entries beyond the end, orientation first",
       TiffStructure(false, {{kOrientation, kShort, 5}}, 8, 60000), 5},
      {"wrong magic", [] { Bytes b = TiffStructure(false, {{kOrientation, kShort, 6}}); b[2] = 43; return b; }(), 1},
      {"no byte order", [] { Bytes b = TiffStructure(false, {{kOrientation, kShort, 6}}); b[0] = 'X'; return b; }(), 1},
      {"header only", Cut(sound, 8), 1},
      {"marker only", WithMarker({}), 1},
      {"nothing", {}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(codecs::ExifOrientation(c.exif), c.expected) << c.name;
}

}  // namespace

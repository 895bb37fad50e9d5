// The orientation tag of EXIF metadata as Load reads it, from sound and from damaged
// blocks, with or without the marker JPEG puts before them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/metadata/MetadataBlocks.h"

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
  // Both writers append to bytes in the chosen byte order: put32 decides which half goes first,
  // and put16 orders the two bytes within each half.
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
  // 0xFFFF stands for the true number of entries; another count is written as given, even if it
  // does not match what follows.
  put16(count == 0xFFFF ? static_cast<uint16_t>(entries.size()) : count);
  for (const Entry& entry : entries) {
    put16(entry.tag);
    put16(entry.type);
    // An entry takes 12 bytes: tag, type, this count of one and a 4-byte value field.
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

// Offsets inside a TIFF structure count from its own header, so putting six bytes in front needs
// no change to them.
Bytes WithMarker(Bytes tiff) {
  tiff.insert(tiff.begin(), {'E', 'x', 'i', 'f', 0, 0});
  return tiff;
}

Bytes Cut(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// What Load turns the picture by, and whether the block travels on.
struct Read {
  uint8_t orientation;
  bool kept;
};

Read ReadAsLoadDoes(const Bytes& exif) {
  PictureMetadata found;
  found.exif = exif;
  imaging::ExifFacts facts;
  const PictureMetadata kept = imaging::ReadableMetadata(found, facts);
  EXPECT_EQ(facts.readable, !kept.exif.empty());
  return {facts.orientation, !kept.exif.empty()};
}

constexpr uint16_t kOrientation = 0x0112;
constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
// The value is an offset far beyond these small blocks, so a reader that followed it would leave
// the data.
const Entry kMake{0x010F, 2, 0x1000};

// A directory is used only when all of it lies in the block: a block cut short, or one
// counting more entries than it holds, is damaged, turns nothing and is dropped.
TEST(ExifOrientation, ReadsTheTagAndIgnoresWhatIsDamagedOrOutOfRange) {
  struct Case {
    std::string name;
    Bytes exif;
    uint8_t expected;
    bool kept;
  };
  const Bytes sound = TiffStructure(false, {kMake, {kOrientation, kShort, 6}});
  Bytes twoValues = TiffStructure(false, {{kOrientation, kShort, 6}});
  twoValues[8 + 2 + 4] = 2;  // the count: two SHORTs, both in the value field
  const Case cases[] = {
      {"little-endian", sound, 6, true},
      {"big-endian", TiffStructure(true, {{kOrientation, kShort, 8}}), 8, true},
      {"after the JPEG marker", WithMarker(TiffStructure(true, {kMake, {kOrientation, kShort, 3}})), 3, true},
      {"every value from 2 to 8 stands", TiffStructure(true, {{kOrientation, kShort, 7}}), 7, true},
      {"no orientation", TiffStructure(false, {kMake}), 1, true},
      {"value 0", TiffStructure(false, {{kOrientation, kShort, 0}}), 1, true},
      {"value 9", TiffStructure(false, {{kOrientation, kShort, 9}}), 1, true},
      {"type LONG", TiffStructure(false, {{kOrientation, kLong, 6}}), 1, true},
      {"two values", twoValues, 1, true},
      {"entry cut in its value", Cut(sound, 8 + 2 + 12 + 9), 1, false},
      {"entry cut in its tag", Cut(sound, 8 + 2 + 12 + 1), 1, false},
      {"no link to a next directory", Cut(sound, sound.size() - 4), 1, false},
      {"directory far outside", TiffStructure(false, {{kOrientation, kShort, 6}}, 0xFFFFFFF0u), 1, false},
      {"directory at the very end", TiffStructure(false, {{kOrientation, kShort, 6}}, 0xFFFFFFFFu), 1, false},
      {"more entries counted than stored", TiffStructure(false, {kMake}, 8, 60000), 1, false},
      {"counted entries beyond the end, orientation first",
       TiffStructure(false, {{kOrientation, kShort, 5}}, 8, 60000), 1, false},
      {"wrong magic", [] { Bytes b = TiffStructure(false, {{kOrientation, kShort, 6}}); b[2] = 43; return b; }(), 1,
       false},
      {"no byte order", [] { Bytes b = TiffStructure(false, {{kOrientation, kShort, 6}}); b[0] = 'X'; return b; }(), 1,
       false},
      {"header only", Cut(sound, 8), 1, false},
      {"marker only", WithMarker({}), 1, false},
      {"nothing", {}, 1, false},
  };
  for (const Case& c : cases) {
    const Read read = ReadAsLoadDoes(c.exif);
    EXPECT_EQ(read.orientation, c.expected) << c.name;
    EXPECT_EQ(read.kept, c.kept) << c.name;
  }
}

}  // namespace

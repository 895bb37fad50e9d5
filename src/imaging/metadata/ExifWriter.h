#pragma once
// EXIF blocks laid out anew: directories of entries one after another behind the header
// (or behind bytes the block is to begin with), the values that do not fit their entries
// behind them, each at an even offset.
#include <cstdint>
#include <span>
#include <vector>

namespace imaging {

struct ExifOutEntry;
using ExifOutIfd = std::vector<ExifOutEntry>;

struct ExifOutEntry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  std::span<const uint8_t> value;  // in the block's byte order
  const ExifOutIfd* link = nullptr;  // the directory the entry points to
  uint32_t linkOffset = 0;           // or the offset of one that stays where it is
};

// Puts `entry` among the entries of `ifd`, which stay in the order of their tags.
void InsertExifEntry(ExifOutIfd& ifd, const ExifOutEntry& entry);
// An entry of `tag` pointing to `target`, unless that is empty.
void LinkExifIfd(ExifOutIfd& ifd, uint16_t tag, const ExifOutIfd& target);

// The block of `ifds`, the first of them IFD0; every directory an entry links to must be
// among them.
std::vector<uint8_t> WriteExifBlock(bool bigEndian, const std::vector<const ExifOutIfd*>& ifds,
                                    std::vector<uint8_t> prefix = {});

}  // namespace imaging

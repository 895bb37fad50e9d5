/*
 * Lays out a block in two passes: the first fixes where each directory goes, so that links can
 * point forward, and the second writes the entries and appends the values that need more than four
 * bytes. Offsets count from the start of the block, prefix included. Entries hold views and
 * pointers, so the directories and the bytes behind their values must stay alive and in place
 * until WriteExifBlock returns.
 */
#include "imaging/metadata/ExifWriter.h"

#include <algorithm>

#include "imaging/metadata/ExifBlock.h"

namespace imaging {
namespace {

constexpr size_t kEntrySize = 12;
constexpr size_t kHeaderSize = 8;

class BlockWriter {
 public:
  BlockWriter(bool bigEndian, const std::vector<const ExifOutIfd*>& ifds, std::vector<uint8_t> prefix)
      : bigEndian_(bigEndian), ifds_(ifds), bytes_(std::move(prefix)) {}

  std::vector<uint8_t> Write() {
    // Directories start at an even offset and never inside the header: no prefix gives 8, a prefix
    // of 101 bytes gives 102.
    size_t at = std::max(bytes_.size() + bytes_.size() % 2, kHeaderSize);
    for (const ExifOutIfd* ifd : ifds_) {
      positions_.push_back(at);
      // The last four bytes are the offset of a next directory; they stay zero, meaning none.
      at += 2 + ifd->size() * kEntrySize + 4;
    }
    bytes_.resize(at, 0);
    // The header overwrites the first eight bytes of a prefix.
    bytes_[0] = bytes_[1] = bigEndian_ ? 'M' : 'I';
    WriteExif16(bytes_, 2, 42, bigEndian_);
    WriteExif32(bytes_, 4, static_cast<uint32_t>(positions_.front()), bigEndian_);
    for (size_t i = 0; i < ifds_.size(); ++i) WriteIfd(*ifds_[i], positions_[i]);
    return std::move(bytes_);
  }

 private:
  // Matches by address, so an entry must link to the very object in ifds_, not to an equal copy.
  size_t PositionOf(const ExifOutIfd* ifd) const {
    return positions_[static_cast<size_t>(std::find(ifds_.begin(), ifds_.end(), ifd) - ifds_.begin())];
  }

  void WriteIfd(const ExifOutIfd& ifd, size_t position) {
    WriteExif16(bytes_, position, static_cast<uint16_t>(ifd.size()), bigEndian_);
    for (size_t i = 0; i < ifd.size(); ++i) {
      const ExifOutEntry& entry = ifd[i];
      const size_t at = position + 2 + i * kEntrySize;
      WriteExif16(bytes_, at, entry.tag, bigEndian_);
      WriteExif16(bytes_, at + 2, entry.type, bigEndian_);
      WriteExif32(bytes_, at + 4, entry.count, bigEndian_);
      if (entry.link != nullptr) {
        WriteExif32(bytes_, at + 8, static_cast<uint32_t>(PositionOf(entry.link)), bigEndian_);
      } else if (entry.linkOffset != 0) {
        WriteExif32(bytes_, at + 8, entry.linkOffset, bigEndian_);
      } else if (entry.value.size() <= 4) {
        // Short values sit at the start of the entry's own field, and the unused bytes stay zero.
        std::copy(entry.value.begin(), entry.value.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at + 8));
      } else {
        if (bytes_.size() % 2 != 0) bytes_.push_back(0);
        WriteExif32(bytes_, at + 8, static_cast<uint32_t>(bytes_.size()), bigEndian_);
        bytes_.insert(bytes_.end(), entry.value.begin(), entry.value.end());
      }
    }
  }

  bool bigEndian_;
  const std::vector<const ExifOutIfd*>& ifds_;
  std::vector<size_t> positions_;
  std::vector<uint8_t> bytes_;
};

}  // namespace

void InsertExifEntry(ExifOutIfd& ifd, const ExifOutEntry& entry) {
  // Expects `ifd` to be sorted already; an entry with an equal tag goes behind the present ones.
  ifd.insert(std::upper_bound(ifd.begin(), ifd.end(), entry.tag,
                              [](uint16_t t, const ExifOutEntry& e) { return t < e.tag; }),
             entry);
}

void LinkExifIfd(ExifOutIfd& ifd, uint16_t tag, const ExifOutIfd& target) {
  // Emptiness is judged now, so the target has to be filled before it is linked.
  if (!target.empty()) InsertExifEntry(ifd, {tag, kExifLong, 1, {}, &target});
}

std::vector<uint8_t> WriteExifBlock(bool bigEndian, const std::vector<const ExifOutIfd*>& ifds,
                                    std::vector<uint8_t> prefix) {
  return BlockWriter(bigEndian, ifds, std::move(prefix)).Write();
}

}  // namespace imaging

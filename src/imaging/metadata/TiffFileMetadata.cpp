/*
 * Collects metadata entries into in-memory directories, joins them by pointer entries and
 * serialises them as a new EXIF block, while XMP and IPTC are lifted out as raw bytes. The
 * collected values are spans into the file, so its bytes must stay alive until the block is
 * written. Links hold the addresses of the directories, which must therefore not move once they
 * are linked. Writing takes two stages: positions for the directories first, then their contents,
 * with long values appended behind.
 */
#include "imaging/metadata/TiffFileMetadata.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "imaging/metadata/ExifBlock.h"

namespace imaging {
namespace {

constexpr uint16_t kTagXmp = 700;
constexpr uint16_t kTagIptc = 33723;
// What IFD0 of a photo says about it besides the pixel layout.
constexpr uint16_t kDescriptiveTags[] = {270, 271, 272, 274, 282, 283, 296, 305, 306, 315, 33432};
constexpr size_t kEntrySize = 12;

// Carries either value bytes or a link; when a link is set, WriteIfd writes the target's position
// and ignores the value.
struct OutEntry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  std::span<const uint8_t> value;
  const std::vector<OutEntry>* link = nullptr;  // the directory the entry points to
};
using OutIfd = std::vector<OutEntry>;

std::span<const uint8_t> ValueOf(std::span<const uint8_t> file, const ExifEntry& entry) {
  return file.subspan(entry.value, entry.valueSize);
}

// Entries without value bytes are dropped, and the rest keep their source order. The spans point
// into the file, so nothing is duplicated until the block is written.
OutIfd Copy(std::span<const uint8_t> file, const ExifIfd& ifd, bool (*keep)(uint16_t)) {
  OutIfd out;
  for (const ExifEntry& entry : ifd.entries) {
    if (entry.valueSize > 0 && keep(entry.tag)) out.push_back({entry.tag, entry.type, entry.count, ValueOf(file, entry)});
  }
  return out;
}

// An empty target gets no pointer, because ExifOf leaves empty directories out of the list in
// which PositionOf looks them up.
void Link(OutIfd& ifd, uint16_t tag, const OutIfd& target) {
  if (target.empty()) return;
  OutEntry entry{tag, kExifLong, 1, {}, &target};
  // The insertion keeps the tags ascending, provided the directory was ascending before: with 271,
  // 274 and 306 present, a tag 282 would go before 306.
  ifd.insert(std::upper_bound(ifd.begin(), ifd.end(), tag, [](uint16_t t, const OutEntry& e) { return t < e.tag; }),
             entry);
}

// Lays the directories out one after another behind the header, their values behind
// them, each value at an even offset.
class BlockWriter {
 public:
  BlockWriter(const ExifBlock& layout, const std::vector<const OutIfd*>& ifds) : layout_(layout), ifds_(ifds) {}

  std::vector<uint8_t> Write() {
    // The first directory starts right behind the 8-byte header. Each takes a 2-byte count, 12
    // bytes per entry and a 4-byte next offset: with 3 entries that is 42 bytes, so the second
    // starts at 50.
    size_t at = 8;
    for (const OutIfd* ifd : ifds_) {
      positions_.push_back(at);
      at += 2 + ifd->size() * kEntrySize + 4;
    }
    // The zero fill also supplies the next-directory offsets, which are never written, and the
    // unused bytes of short values.
    bytes_.assign(at, 0);
    // The source's byte order is kept because the values are copied without conversion.
    bytes_[0] = bytes_[1] = layout_.BigEndian() ? 'M' : 'I';
    layout_.Write16(bytes_, 2, 42);
    layout_.Write32(bytes_, 4, 8);
    for (size_t i = 0; i < ifds_.size(); ++i) WriteIfd(*ifds_[i], positions_[i]);
    return std::move(bytes_);
  }

 private:
  // Compares addresses, not contents, so the directory must be one of those given to the
  // constructor.
  size_t PositionOf(const OutIfd* ifd) const {
    return positions_[static_cast<size_t>(std::find(ifds_.begin(), ifds_.end(), ifd) - ifds_.begin())];
  }

  void WriteIfd(const OutIfd& ifd, size_t position) {
    layout_.Write16(bytes_, position, static_cast<uint16_t>(ifd.size()));
    for (size_t i = 0; i < ifd.size(); ++i) {
      const OutEntry& entry = ifd[i];
      const size_t at = position + 2 + i * kEntrySize;
      layout_.Write16(bytes_, at, entry.tag);
      layout_.Write16(bytes_, at + 2, entry.type);
      layout_.Write32(bytes_, at + 4, entry.count);
      if (entry.link != nullptr) {
        layout_.Write32(bytes_, at + 8, static_cast<uint32_t>(PositionOf(entry.link)));
      } else if (entry.value.size() <= 4) {
        // A value of up to four bytes sits in the offset field itself, from its first byte on.
        std::copy(entry.value.begin(), entry.value.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at + 8));
      } else {
        // One padding byte keeps the offset even: at size 51 the value starts at 52.
        if (bytes_.size() % 2 != 0) bytes_.push_back(0);
        layout_.Write32(bytes_, at + 8, static_cast<uint32_t>(bytes_.size()));
        bytes_.insert(bytes_.end(), entry.value.begin(), entry.value.end());
      }
    }
  }

  const ExifBlock& layout_;
  const std::vector<const OutIfd*>& ifds_;
  std::vector<size_t> positions_;
  std::vector<uint8_t> bytes_;
};

bool IsDescriptive(uint16_t tag) {
  return std::find(std::begin(kDescriptiveTags), std::end(kDescriptiveTags), tag) != std::end(kDescriptiveTags);
}
// Pointers of the source hold offsets into the old file, so they are not copied; Link makes new
// ones for the new layout.
bool AllButLinks(uint16_t tag) {
  return tag != kExifTagExifIfd && tag != kExifTagGpsIfd && tag != kExifTagInteropIfd;
}

std::vector<uint8_t> ExifOf(std::span<const uint8_t> file, const ExifBlock& tiff) {
  // Descriptive tags alone do not produce a block.
  if (!tiff.Exif() && !tiff.Gps()) return {};
  const OutIfd interop = tiff.Interop() ? Copy(file, *tiff.Interop(), AllButLinks) : OutIfd{};
  OutIfd exif = tiff.Exif() ? Copy(file, *tiff.Exif(), AllButLinks) : OutIfd{};
  const OutIfd gps = tiff.Gps() ? Copy(file, *tiff.Gps(), AllButLinks) : OutIfd{};
  OutIfd ifd0 = Copy(file, tiff.Ifd0(), IsDescriptive);
  // This link comes before the one to the Exif directory: an Exif directory with no other entries
  // becomes non-empty here and so still gets its own pointer.
  Link(exif, kExifTagInteropIfd, interop);
  Link(ifd0, kExifTagExifIfd, exif);
  Link(ifd0, kExifTagGpsIfd, gps);
  // IFD0 has to come first, since the header written by the writer points to offset 8.
  std::vector<const OutIfd*> ifds{&ifd0};
  for (const OutIfd* ifd : {static_cast<const OutIfd*>(&exif), &interop, &gps}) {
    if (!ifd->empty()) ifds.push_back(ifd);
  }
  return BlockWriter(tiff, ifds).Write();
}

std::vector<uint8_t> RawValue(std::span<const uint8_t> file, const ExifIfd& ifd, uint16_t tag) {
  const ExifEntry* entry = ifd.Find(tag);
  if (entry == nullptr || entry->valueSize == 0) return {};
  const auto value = ValueOf(file, *entry);
  return {value.begin(), value.end()};
}

}  // namespace

PictureMetadata TiffFileMetadata(std::span<const uint8_t> file) {
  PictureMetadata metadata;
  const auto tiff = ExifBlock::Parse(file);
  if (!tiff) return metadata;
  metadata.exif = ExifOf(file, *tiff);
  metadata.xmp = RawValue(file, tiff->Ifd0(), kTagXmp);
  metadata.iptc = RawValue(file, tiff->Ifd0(), kTagIptc);
  return metadata;
}

}  // namespace imaging

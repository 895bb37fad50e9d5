#include "imaging/metadata/ExifForOutput.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "imaging/metadata/ExifBlock.h"

namespace imaging {
namespace {

constexpr uint16_t kTagThumbnailOffset = 513;
constexpr uint16_t kTagPixelXDimension = 40962;
constexpr uint16_t kTagPixelYDimension = 40963;
constexpr uint16_t kUnitInch = 2;
constexpr size_t kEntrySize = 12;

class Patcher {
 public:
  Patcher(const ExifBlock& block, std::vector<uint8_t>& bytes) : block_(block), bytes_(bytes) {}

  void Short(const ExifIfd& ifd, uint16_t tag, uint16_t value) {
    const ExifEntry* entry = ifd.Find(tag);
    if (entry != nullptr && entry->type == kExifShort && entry->count == 1) block_.Write16(bytes_, entry->value, value);
  }

  // A SHORT that cannot hold the value becomes a LONG: both fit in the entry itself.
  void ShortOrLong(const ExifIfd& ifd, uint16_t tag, uint32_t value) {
    const ExifEntry* entry = ifd.Find(tag);
    if (entry == nullptr || entry->count != 1 || (entry->type != kExifShort && entry->type != kExifLong)) return;
    if (entry->type == kExifShort && value <= std::numeric_limits<uint16_t>::max()) {
      block_.Write16(bytes_, entry->value, static_cast<uint16_t>(value));
      return;
    }
    block_.Write16(bytes_, entry->position + 2, kExifLong);
    block_.Write32(bytes_, entry->value, value);
  }

  void Rational(const ExifIfd& ifd, uint16_t tag, uint32_t numerator) {
    const ExifEntry* entry = ifd.Find(tag);
    if (entry == nullptr || entry->type != kExifRational || entry->count != 1 || entry->valueSize != 8) return;
    block_.Write32(bytes_, entry->value, numerator);
    block_.Write32(bytes_, entry->value + 4, 1);
  }

 private:
  const ExifBlock& block_;
  std::span<uint8_t> bytes_;
};

// The end of the last byte a directory or its values occupy.
size_t EndOf(const ExifIfd& ifd) {
  size_t end = ifd.End();
  for (const ExifEntry& entry : ifd.entries) {
    if (!entry.Inline()) end = std::max(end, entry.value + entry.valueSize);
  }
  return end;
}

// The thumbnail directory and its picture, no longer linked, often close the block; then
// they are cut off.
// Anything after the directories that stay (a maker note may point there) stays too.
void CutThumbnail(const ExifBlock& block, std::vector<uint8_t>& bytes) {
  const ExifIfd& ifd1 = *block.Ifd1();
  size_t kept = EndOf(block.Ifd0());
  for (const auto* ifd : {&block.Exif(), &block.Gps(), &block.Interop()}) {
    if (*ifd) kept = std::max(kept, EndOf(**ifd));
  }
  size_t cut = ifd1.position;
  if (const ExifEntry* thumbnail = ifd1.Find(kTagThumbnailOffset); thumbnail != nullptr && thumbnail->valueSize == 4) {
    cut = std::min<size_t>(cut, block.Read32(bytes, thumbnail->value));
  }
  if (cut >= kept && cut < bytes.size()) bytes.resize(cut);
}

// Bytes [start, end) that hold part of a directory other than GPS, as only a damaged
// block lets GPS bytes do: clearing them would wreck that directory.
bool InOtherDirectory(const ExifBlock& block, size_t start, size_t end) {
  const auto overlaps = [start, end](const ExifIfd& ifd) { return start < ifd.End() && ifd.position < end; };
  if (overlaps(block.Ifd0())) return true;
  for (const auto* ifd : {&block.Exif(), &block.Interop(), &block.Ifd1()}) {
    if (*ifd && overlaps(**ifd)) return true;
  }
  return false;
}

// Every GPS link leaves `ifd` in one pass: the entries after it move up, the
// next-directory link with them, and the bytes freed at the end are cleared. The offsets
// the links hold are added to `targets`.
void DropGpsLinks(const ExifBlock& block, const ExifIfd& ifd, std::vector<uint8_t>& bytes,
                  std::vector<uint32_t>& targets) {
  size_t to = ifd.position + 2;
  for (const ExifEntry& entry : ifd.entries) {
    if (entry.tag == kExifTagGpsIfd) {
      const bool link = entry.count == 1 && (entry.type == kExifLong || entry.type == kExifIfd) && entry.valueSize == 4;
      if (link) targets.push_back(block.Read32(bytes, entry.value));
      continue;
    }
    // Entries only move up, so the one read is never one already written over.
    if (to != entry.position) std::memmove(bytes.data() + to, bytes.data() + entry.position, kEntrySize);
    to += kEntrySize;
  }
  const size_t kept = (to - ifd.position - 2) / kEntrySize;
  if (kept == ifd.entries.size()) return;
  std::memmove(bytes.data() + to, bytes.data() + ifd.nextLink, 4);
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(to + 4), ifd.End() - to - 4, 0);
  block.Write16(bytes, ifd.position, static_cast<uint16_t>(kept));
}

struct ByteRange {
  size_t start = 0;
  size_t end = 0;
};

// The bytes of the GPS directories at `targets` and of their values. A directory that
// begins inside one already taken is not read again: its bytes go with that one. One
// that is part of another directory, as only a damaged link makes it, is not GPS data
// and nothing of it is cleared.
std::vector<ByteRange> GpsBytes(const ExifBlock& block, std::span<const uint8_t> exif, std::vector<uint32_t> targets) {
  std::sort(targets.begin(), targets.end());
  std::vector<ByteRange> ranges;
  size_t taken = 0;
  for (const uint32_t target : targets) {
    if (target < taken) continue;
    const auto gps = block.IfdAt(exif, target);
    if (!gps || InOtherDirectory(block, gps->position, gps->End())) continue;
    ranges.push_back({gps->position, gps->End()});
    for (const ExifEntry& entry : gps->entries) {
      if (!entry.Inline()) ranges.push_back({entry.value, entry.value + entry.valueSize});
    }
    taken = gps->End();
  }
  return ranges;
}

// Each GPS link leaves IFD0 and the Exif directory (a damaged block may hold several,
// there too), and the bytes of the directories they point to are cleared, so the place
// is not in the file. Ranges are merged first, so that values many entries share are
// cleared once.
void RemoveGps(const ExifBlock& block, std::span<const uint8_t> exif, std::vector<uint8_t>& bytes) {
  std::vector<uint32_t> targets;
  const ExifIfd& ifd0 = block.Ifd0();
  DropGpsLinks(block, ifd0, bytes, targets);
  // A damaged Exif directory may share bytes with IFD0, which have moved by now.
  const auto& exifIfd = block.Exif();
  if (exifIfd && (exifIfd->position >= ifd0.End() || exifIfd->End() <= ifd0.position)) {
    DropGpsLinks(block, *exifIfd, bytes, targets);
  }
  std::vector<ByteRange> ranges = GpsBytes(block, exif, std::move(targets));
  std::erase_if(ranges, [&block](const ByteRange& range) { return InOtherDirectory(block, range.start, range.end); });
  std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) { return a.start < b.start; });
  size_t cleared = 0;
  for (const ByteRange& range : ranges) {
    const size_t from = std::max(range.start, cleared);
    if (from < range.end) {
      std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), range.end - from, 0);
    }
    cleared = std::max(cleared, range.end);
  }
}

uint32_t Dpi(int32_t dpi) { return static_cast<uint32_t>(std::max(dpi, 1)); }

}  // namespace

std::vector<uint8_t> ExifForOutput(std::span<const uint8_t> exif, const WrittenPicture& picture, bool keepLocation) {
  const auto block = ExifBlock::Parse(exif);
  if (!block) return {};
  std::vector<uint8_t> bytes(exif.begin(), exif.end());
  Patcher patch(*block, bytes);
  patch.Short(block->Ifd0(), kExifTagOrientation, picture.orientation);
  patch.Rational(block->Ifd0(), kExifTagXResolution, Dpi(picture.xDpi));
  patch.Rational(block->Ifd0(), kExifTagYResolution, Dpi(picture.yDpi));
  patch.Short(block->Ifd0(), kExifTagResolutionUnit, kUnitInch);
  if (block->Exif()) {
    patch.ShortOrLong(*block->Exif(), kTagPixelXDimension, picture.width);
    patch.ShortOrLong(*block->Exif(), kTagPixelYDimension, picture.height);
  }
  // IFD0 no longer links to the thumbnail directory; the link moves along if the GPS
  // entry goes, and cutting the block comes last.
  block->Write32(bytes, block->Ifd0().nextLink, 0);
  if (!keepLocation) RemoveGps(*block, exif, bytes);
  if (block->Ifd1()) CutThumbnail(*block, bytes);
  return bytes;
}

}  // namespace imaging

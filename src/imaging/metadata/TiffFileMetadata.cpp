#include "imaging/metadata/TiffFileMetadata.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "imaging/metadata/ExifBlock.h"

namespace imaging {
namespace {

constexpr uint16_t kTagXmp = 700;
constexpr uint16_t kTagIptc = 33723;
constexpr size_t kEntrySize = 12;
constexpr size_t kHeaderSize = 8;
// The most a JPEG's EXIF segment holds: directories lying within it are taken where they
// are; further into the file, the picture's data would come along.
constexpr size_t kMostInPlace = 65527;

struct OutEntry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  std::span<const uint8_t> value;
  const std::vector<OutEntry>* link = nullptr;  // the directory the entry points to
  uint32_t linkOffset = 0;                       // or the offset of one that stays where it is
};
using OutIfd = std::vector<OutEntry>;

std::span<const uint8_t> ValueOf(std::span<const uint8_t> file, const ExifEntry& entry) {
  return file.subspan(entry.value, entry.valueSize);
}

OutIfd Copy(std::span<const uint8_t> file, const ExifIfd& ifd, bool (*keep)(uint16_t)) {
  OutIfd out;
  for (const ExifEntry& entry : ifd.entries) {
    if (entry.valueSize > 0 && keep(entry.tag)) out.push_back({entry.tag, entry.type, entry.count, ValueOf(file, entry)});
  }
  return out;
}

void Insert(OutIfd& ifd, const OutEntry& entry) {
  ifd.insert(std::upper_bound(ifd.begin(), ifd.end(), entry.tag,
                              [](uint16_t t, const OutEntry& e) { return t < e.tag; }),
             entry);
}

void Link(OutIfd& ifd, uint16_t tag, const OutIfd& target) {
  if (!target.empty()) Insert(ifd, {tag, kExifLong, 1, {}, &target});
}

// Lays the directories out one after another behind the header (or behind `prefix`, the
// bytes the block begins with), their values behind them, each value at an even offset.
class BlockWriter {
 public:
  BlockWriter(const ExifBlock& layout, const std::vector<const OutIfd*>& ifds, std::vector<uint8_t> prefix = {})
      : layout_(layout), ifds_(ifds), bytes_(std::move(prefix)) {}

  std::vector<uint8_t> Write() {
    size_t at = std::max(bytes_.size() + bytes_.size() % 2, kHeaderSize);
    for (const OutIfd* ifd : ifds_) {
      positions_.push_back(at);
      at += 2 + ifd->size() * kEntrySize + 4;
    }
    bytes_.resize(at, 0);
    bytes_[0] = bytes_[1] = layout_.BigEndian() ? 'M' : 'I';
    layout_.Write16(bytes_, 2, 42);
    layout_.Write32(bytes_, 4, static_cast<uint32_t>(positions_.front()));
    for (size_t i = 0; i < ifds_.size(); ++i) WriteIfd(*ifds_[i], positions_[i]);
    return std::move(bytes_);
  }

 private:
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
      } else if (entry.linkOffset != 0) {
        layout_.Write32(bytes_, at + 8, entry.linkOffset);
      } else if (entry.value.size() <= 4) {
        std::copy(entry.value.begin(), entry.value.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at + 8));
      } else {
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
  return std::find(std::begin(kTiffPhotoTags), std::end(kTiffPhotoTags), tag) != std::end(kTiffPhotoTags);
}
bool AllButLinks(uint16_t tag) {
  return tag != kExifTagExifIfd && tag != kExifTagGpsIfd && tag != kExifTagInteropIfd;
}

// When the Exif, interoperability and GPS directories and their values all lie near the
// start of the file, as cameras and this program write them: the file's first bytes
// with everything else in them cleared (the page's own directory, pixels), so that every
// value keeps its offset, maker notes whose offsets count from the header included; a
// new IFD0 behind them links to the directories where they are.
std::optional<std::vector<uint8_t>> ExifInPlace(std::span<const uint8_t> file, const ExifBlock& tiff) {
  std::vector<std::pair<size_t, size_t>> ranges;
  for (const auto* ifd : {&tiff.Exif(), &tiff.Interop(), &tiff.Gps()}) {
    if (!*ifd) continue;
    ranges.emplace_back((*ifd)->position, (*ifd)->End());
    for (const ExifEntry& entry : (*ifd)->entries) {
      if (!entry.Inline() && entry.valueSize > 0) ranges.emplace_back(entry.value, entry.value + entry.valueSize);
    }
  }
  size_t end = 0;
  for (const auto& [first, last] : ranges) end = std::max(end, last);
  if (end > kMostInPlace) return std::nullopt;
  std::vector<uint8_t> prefix(end, 0);
  for (const auto& [first, last] : ranges) {
    std::copy(file.begin() + static_cast<std::ptrdiff_t>(first), file.begin() + static_cast<std::ptrdiff_t>(last),
              prefix.begin() + static_cast<std::ptrdiff_t>(first));
  }
  OutIfd ifd0 = Copy(file, tiff.Ifd0(), IsDescriptive);
  const auto linkTo = [&ifd0](uint16_t tag, const std::optional<ExifIfd>& ifd) {
    if (ifd) Insert(ifd0, {tag, kExifLong, 1, {}, nullptr, static_cast<uint32_t>(ifd->position)});
  };
  linkTo(kExifTagExifIfd, tiff.Exif());
  linkTo(kExifTagGpsIfd, tiff.Gps());
  return BlockWriter(tiff, {&ifd0}, std::move(prefix)).Write();
}

std::vector<uint8_t> ExifOf(std::span<const uint8_t> file, const ExifBlock& tiff) {
  if (!tiff.Exif() && !tiff.Gps()) return {};
  if (auto inPlace = ExifInPlace(file, tiff)) return std::move(*inPlace);
  const OutIfd interop = tiff.Interop() ? Copy(file, *tiff.Interop(), AllButLinks) : OutIfd{};
  OutIfd exif = tiff.Exif() ? Copy(file, *tiff.Exif(), AllButLinks) : OutIfd{};
  const OutIfd gps = tiff.Gps() ? Copy(file, *tiff.Gps(), AllButLinks) : OutIfd{};
  OutIfd ifd0 = Copy(file, tiff.Ifd0(), IsDescriptive);
  Link(exif, kExifTagInteropIfd, interop);
  Link(ifd0, kExifTagExifIfd, exif);
  Link(ifd0, kExifTagGpsIfd, gps);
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

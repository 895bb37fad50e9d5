#include "imaging/metadata/TiffFileMetadata.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "imaging/metadata/ExifBlock.h"
#include "imaging/metadata/ExifWriter.h"

namespace imaging {
namespace {

constexpr uint16_t kTagXmp = 700;
constexpr uint16_t kTagIptc = 33723;
// The most a JPEG's EXIF segment holds: directories lying within it are taken where they
// are; further into the file, the picture's data would come along.
constexpr size_t kMostInPlace = 65527;

using OutIfd = ExifOutIfd;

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
    if (ifd) InsertExifEntry(ifd0, {tag, kExifLong, 1, {}, nullptr, static_cast<uint32_t>(ifd->position)});
  };
  linkTo(kExifTagExifIfd, tiff.Exif());
  linkTo(kExifTagGpsIfd, tiff.Gps());
  return WriteExifBlock(tiff.BigEndian(), {&ifd0}, std::move(prefix));
}

std::vector<uint8_t> ExifOf(std::span<const uint8_t> file, const ExifBlock& tiff) {
  if (!tiff.Exif() && !tiff.Gps()) return {};
  if (auto inPlace = ExifInPlace(file, tiff)) return std::move(*inPlace);
  const OutIfd interop = tiff.Interop() ? Copy(file, *tiff.Interop(), AllButLinks) : OutIfd{};
  OutIfd exif = tiff.Exif() ? Copy(file, *tiff.Exif(), AllButLinks) : OutIfd{};
  const OutIfd gps = tiff.Gps() ? Copy(file, *tiff.Gps(), AllButLinks) : OutIfd{};
  OutIfd ifd0 = Copy(file, tiff.Ifd0(), IsDescriptive);
  LinkExifIfd(exif, kExifTagInteropIfd, interop);
  LinkExifIfd(ifd0, kExifTagExifIfd, exif);
  LinkExifIfd(ifd0, kExifTagGpsIfd, gps);
  std::vector<const OutIfd*> ifds{&ifd0};
  for (const OutIfd* ifd : {static_cast<const OutIfd*>(&exif), &interop, &gps}) {
    if (!ifd->empty()) ifds.push_back(ifd);
  }
  return WriteExifBlock(tiff.BigEndian(), ifds);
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

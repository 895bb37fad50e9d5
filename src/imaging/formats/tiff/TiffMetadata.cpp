/*
 * Carries a picture's EXIF, XMP and IPTC data into a TIFF being written. The EXIF block is copied
 * behind the file header at its own offsets, so its directories can be linked without rewriting
 * pointers. Order matters: the write mode is chosen before opening, the block placed before any
 * page, the links set while the first page's directory is built.
 */
#include "imaging/formats/tiff/TiffMetadata.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "imaging/metadata/ExifBlock.h"
#include "imaging/metadata/TiffFileMetadata.h"

namespace codecs {
namespace {

using imaging::ExifBlock;
using imaging::ExifEntry;

constexpr size_t kHeaderSize = 8;

// The block when it has an Exif or GPS directory for the page to link to.
std::optional<ExifBlock> CarriedBlock(const PictureMetadata& metadata) {
  auto block = ExifBlock::Parse(metadata.exif);
  if (!block || (!block->Exif() && !block->Gps())) return std::nullopt;
  return block;
}

// Ends at the first zero byte or after valueSize bytes, so an unterminated value works too.
std::string Text(std::span<const uint8_t> exif, const ExifEntry& entry) {
  const auto begin = exif.begin() + static_cast<std::ptrdiff_t>(entry.value);
  return std::string(begin, std::find(begin, begin + static_cast<std::ptrdiff_t>(entry.valueSize), 0));
}

}  // namespace

const char* TiffWriteMode(const PictureMetadata& metadata) {
  const auto block = CarriedBlock(metadata);
  if (!block) return "w";
  // The block is copied unswapped, so the file has to use its byte order.
  return block->BigEndian() ? "wb" : "wl";
}

bool PlaceExifBlock(MemoryFile& file, const PictureMetadata& metadata, TiffMetadataLinks& links) {
  const auto block = CarriedBlock(metadata);
  // With any other size the block's offsets would not fit; the links stay untouched and saving
  // goes on.
  if (!block || file.Size() != kHeaderSize) return true;
  const std::span<const uint8_t> exif = metadata.exif;
  // Byte 8 lands at file offset 8, so a directory at position 200 in the block is at 200 in the
  // file.
  if (!file.Seek(kHeaderSize) || !file.Write(exif.data() + kHeaderSize, exif.size() - kHeaderSize)) return false;
  if (block->Exif()) links.exif = static_cast<uint32_t>(block->Exif()->position);
  if (block->Gps()) links.gps = static_cast<uint32_t>(block->Gps()->position);
  return true;
}

bool SetPageMetadata(TIFF* tiff, const PictureMetadata& metadata, const TiffMetadataLinks& links) {
  bool ok = true;
  if (links.exif != 0) ok = ok && TIFFSetField(tiff, TIFFTAG_EXIFIFD, uint64_t{links.exif}) != 0;
  if (links.gps != 0) ok = ok && TIFFSetField(tiff, TIFFTAG_GPSIFD, uint64_t{links.gps}) != 0;
  // Not CarriedBlock: the text tags are copied even without an Exif or GPS directory.
  if (const auto block = ExifBlock::Parse(metadata.exif)) {
    // Orientation and resolution are the page's own; the text tags are the camera's.
    for (uint16_t tag : imaging::kTiffPhotoTags) {
      const ExifEntry* entry = block->Ifd0().Find(tag);
      if (entry != nullptr && entry->type == imaging::kExifAscii && entry->valueSize > 0) {
        ok = ok && TIFFSetField(tiff, tag, Text(metadata.exif, *entry).c_str()) != 0;
      }
    }
  }
  if (!metadata.xmp.empty()) {
    ok = ok && TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<uint32_t>(metadata.xmp.size()), metadata.xmp.data());
  }
  if (!metadata.iptc.empty()) {
    ok = ok && TIFFSetField(tiff, TIFFTAG_RICHTIFFIPTC, static_cast<uint32_t>(metadata.iptc.size()), metadata.iptc.data());
  }
  return ok;
}

}  // namespace codecs

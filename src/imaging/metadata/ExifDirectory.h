#pragma once
// The first image directory (IFD0) of the TIFF structure that EXIF metadata is stored as:
// a byte-order mark ("II" or "MM"), 42, the offset of the directory, then 12-byte entries
// of tag, type, count and value (or the offset of the value). The bytes come from hostile
// files: every offset is checked against their end before it is read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace codecs {

// The TIFF structure inside EXIF metadata, with the "Exif\0\0" marker that JPEG's APP1
// segment (and some WebP writers) put before it removed; the bytes as they are when
// there is no marker.
std::span<const uint8_t> ExifTiffStructure(std::span<const uint8_t> exif);

class ExifDirectory {
 public:
  // A directory without entries when `tiffStructure` has no valid header.
  explicit ExifDirectory(std::span<const uint8_t> tiffStructure);

  // The value of `tag` when the directory holds it with type SHORT.
  std::optional<uint16_t> Short(uint16_t tag) const;
  // The value of `tag` when the directory holds it with type RATIONAL and a denominator
  // other than 0.
  std::optional<double> Rational(uint16_t tag) const;

 private:
  // Offset of the first entry of `tag` with `type`; entries beyond the end are not read.
  std::optional<size_t> FindEntry(uint16_t tag, uint16_t type) const;
  bool Read16(size_t offset, uint16_t& value) const;
  bool Read32(size_t offset, uint32_t& value) const;

  std::span<const uint8_t> bytes_;
  bool bigEndian_ = false;
  size_t directory_ = 0;
  uint16_t entryCount_ = 0;
};

}  // namespace codecs

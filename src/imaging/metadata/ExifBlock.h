#pragma once
// The directories of an EXIF block (a TIFF structure: byte-order mark, 42, the offset of
// IFD0, then directories of 12-byte entries) as positions inside the block, so that
// values can be read and patched where they are. The block comes from hostile files:
// every offset, count and size is checked against its end, and a directory is visited
// once at most, whatever the links say.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace imaging {

inline constexpr uint16_t kExifTagOrientation = 274;
inline constexpr uint16_t kExifTagXResolution = 282;
inline constexpr uint16_t kExifTagYResolution = 283;
inline constexpr uint16_t kExifTagResolutionUnit = 296;
inline constexpr uint16_t kExifTagExifIfd = 34665;
inline constexpr uint16_t kExifTagGpsIfd = 34853;
inline constexpr uint16_t kExifTagInteropIfd = 40965;

enum ExifType : uint16_t {
  kExifByte = 1,
  kExifAscii = 2,
  kExifShort = 3,
  kExifLong = 4,
  kExifRational = 5,
  kExifUndefined = 7,
  kExifSlong = 9,
  kExifSrational = 10,
  kExifIfd = 13,
};

// Bytes per value of a type; 0 for a type the block may not use.
size_t ExifTypeSize(uint16_t type);

// A 16- or 32-bit value written at `position` of a block in the byte order given.
void WriteExif16(std::span<uint8_t> bytes, size_t position, uint16_t value, bool bigEndian);
void WriteExif32(std::span<uint8_t> bytes, size_t position, uint32_t value, bool bigEndian);

struct ExifEntry {
  size_t position = 0;  // of the 12-byte entry
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  // Where the values lie; valueSize 0 when the type is unknown or the values would lie
  // outside the block.
  size_t value = 0;
  size_t valueSize = 0;
  bool Inline() const { return valueSize <= 4; }
};

struct ExifIfd {
  size_t position = 0;  // of the entry count
  std::vector<ExifEntry> entries;
  size_t nextLink = 0;  // position of the offset of the next directory

  const ExifEntry* Find(uint16_t tag) const;
  size_t End() const { return nextLink + 4; }
};

class ExifBlock {
 public:
  // No value when the header is not a TIFF header or IFD0 does not lie in the block.
  static std::optional<ExifBlock> Parse(std::span<const uint8_t> tiff);

  bool BigEndian() const { return bigEndian_; }
  const ExifIfd& Ifd0() const { return ifd0_; }
  // The directories IFD0 and the Exif directory link to; absent when missing or damaged.
  const std::optional<ExifIfd>& Exif() const { return exif_; }
  const std::optional<ExifIfd>& Gps() const { return gps_; }
  const std::optional<ExifIfd>& Interop() const { return interop_; }
  const std::optional<ExifIfd>& Ifd1() const { return ifd1_; }  // the thumbnail's
  // The directory at `position` of `bytes`, the block this one was parsed from, checked
  // as Parse checks those it follows; for links Parse does not follow.
  std::optional<ExifIfd> IfdAt(std::span<const uint8_t> bytes, uint64_t position) const;

  uint16_t Read16(std::span<const uint8_t> bytes, size_t position) const;
  uint32_t Read32(std::span<const uint8_t> bytes, size_t position) const;
  void Write16(std::span<uint8_t> bytes, size_t position, uint16_t value) const;
  void Write32(std::span<uint8_t> bytes, size_t position, uint32_t value) const;

  // The single value of the entry of `tag` in `ifd` (the first entry of that tag) when it
  // is a SHORT; a RATIONAL's as a number when its denominator is not 0. No value for
  // another type, another count, or a value outside the block.
  std::optional<uint16_t> Short(std::span<const uint8_t> bytes, const ExifIfd& ifd, uint16_t tag) const;
  std::optional<double> Rational(std::span<const uint8_t> bytes, const ExifIfd& ifd, uint16_t tag) const;

 private:
  explicit ExifBlock(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  std::optional<ExifIfd> ReadIfd(uint64_t position, std::vector<size_t>& visited) const;
  std::optional<ExifIfd> Linked(const ExifIfd& from, uint16_t tag, std::vector<size_t>& visited) const;

  std::span<const uint8_t> bytes_;
  bool bigEndian_ = false;
  ExifIfd ifd0_;
  std::optional<ExifIfd> exif_;
  std::optional<ExifIfd> gps_;
  std::optional<ExifIfd> interop_;
  std::optional<ExifIfd> ifd1_;
};

}  // namespace imaging

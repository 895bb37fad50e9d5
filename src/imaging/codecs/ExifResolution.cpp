/*
 * Finds the resolution in an EXIF block and gives it in whole dots per inch. ReadExifResolution
 * checks the six-byte prefix, lets TiffView settle the byte order, then walks one directory for
 * the two resolutions and their unit. ReadOrder has to run before the other reads, which depend on
 * the order it stores. A missing or unreadable resolution stays 0 and ends as no result.
 */
#include "imaging/codecs/ExifResolution.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace codecs {
namespace {

constexpr uint8_t kExifMagic[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr uint16_t kTagXResolution = 0x011A;
constexpr uint16_t kTagYResolution = 0x011B;
constexpr uint16_t kTagResolutionUnit = 0x0128;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeRational = 5;
constexpr uint16_t kUnitInch = 2;
constexpr uint16_t kUnitCentimetre = 3;

// Reads the TIFF structure inside the block with its own byte order; every access is
// checked against the block's end.
class TiffView {
 public:
  explicit TiffView(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool ReadOrder() {
    if (bytes_.size() < 8) return false;
    if (bytes_[0] == 'I' && bytes_[1] == 'I') {
      bigEndian_ = false;
    } else if (bytes_[0] == 'M' && bytes_[1] == 'M') {
      bigEndian_ = true;
    } else {
      return false;
    }
    uint16_t magic = 0;
    return Read16(2, magic) && magic == 42;
  }

  // Comparing the offset first keeps the subtraction from wrapping; a failed read leaves `value`
  // as it was.
  bool Read16(size_t offset, uint16_t& value) const {
    if (offset > bytes_.size() || bytes_.size() - offset < 2) return false;
    const uint8_t* p = bytes_.data() + offset;
    value = bigEndian_ ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
    return true;
  }

  bool Read32(size_t offset, uint32_t& value) const {
    if (offset > bytes_.size() || bytes_.size() - offset < 4) return false;
    const uint8_t* p = bytes_.data() + offset;
    value = bigEndian_ ? (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3])
                       : (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
    return true;
  }

  // A RATIONAL value whose 8 bytes sit at the offset held in the entry's value field.
  bool ReadRational(size_t entry, double& value) const {
    uint32_t offset = 0;
    uint32_t numerator = 0;
    uint32_t denominator = 0;
    if (!Read32(entry + 8, offset) || !Read32(offset, numerator) || !Read32(size_t{offset} + 4, denominator)) {
      return false;
    }
    if (denominator == 0) return false;
    value = static_cast<double>(numerator) / denominator;
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
  bool bigEndian_ = false;
};

// Rounds half up and answers 0 for what gives no usable dpi: values below 0.5, NaN (caught by the
// negated comparison) or values above the int32_t range.
int32_t RoundToDpi(double value) {
  const double rounded = std::floor(value + 0.5);
  if (!(rounded >= 1.0) || rounded > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(rounded);
}

}  // namespace

// For example, 118.11 dots per centimetre make 299.9994 per inch, which rounds to 300.
int32_t DotsPerCentimetreToInch(double dotsPerCentimetre) { return RoundToDpi(dotsPerCentimetre * 2.54); }

std::optional<Resolution> ReadExifResolution(std::span<const uint8_t> segment) {
  if (segment.size() < sizeof kExifMagic || std::memcmp(segment.data(), kExifMagic, sizeof kExifMagic) != 0) {
    return std::nullopt;
  }
  // Offsets in the block count from the byte order mark, so the view starts after the prefix.
  TiffView view(segment.subspan(sizeof kExifMagic));
  uint32_t directory = 0;
  uint16_t count = 0;
  if (!view.ReadOrder() || !view.Read32(4, directory) || !view.Read16(directory, count)) return std::nullopt;

  double x = 0;
  double y = 0;
  uint16_t unit = kUnitInch;  // the EXIF default
  for (uint32_t i = 0; i < count; ++i) {
    // Entries of 12 bytes follow the 2-byte count: with the directory at 8, entry 1 starts at 8 +
    // 2 + 12 = 22.
    const size_t entry = size_t{directory} + 2 + size_t{i} * 12;
    uint16_t tag = 0;
    uint16_t type = 0;
    // A directory cut short ends the walk but keeps the values found so far.
    if (!view.Read16(entry, tag) || !view.Read16(entry + 2, type)) break;
    if (tag == kTagXResolution && type == kTypeRational) {
      // The result can be ignored because a failed read leaves x alone; among repeated tags the
      // last readable one counts.
      view.ReadRational(entry, x);
    } else if (tag == kTagYResolution && type == kTypeRational) {
      view.ReadRational(entry, y);
    } else if (tag == kTagResolutionUnit && type == kTypeShort) {
      // A SHORT sits in the first two bytes of the value field itself, in either byte order.
      view.Read16(entry + 8, unit);
    }
  }
  Resolution resolution;
  if (unit == kUnitInch) {
    resolution = {RoundToDpi(x), RoundToDpi(y)};
  } else if (unit == kUnitCentimetre) {
    resolution = {DotsPerCentimetreToInch(x), DotsPerCentimetreToInch(y)};
  }
  if (resolution.xDpi <= 0 || resolution.yDpi <= 0) return std::nullopt;
  return resolution;
}

}  // namespace codecs

/*
 * Looks up one tag and turns a missing or out-of-range value, such as 0 or 9, into upright, so
 * callers get a number from 1 to 8.
 */
#include "imaging/metadata/ExifOrientation.h"

#include "imaging/metadata/ExifDirectory.h"

namespace codecs {
namespace {

constexpr uint16_t kTagOrientation = 0x0112;
constexpr uint16_t kUpright = 1;
constexpr uint16_t kLastOrientation = 8;

}  // namespace

uint8_t ExifOrientation(std::span<const uint8_t> exif) {
  const uint16_t value = ExifDirectory(ExifTiffStructure(exif)).Short(kTagOrientation).value_or(kUpright);
  return static_cast<uint8_t>(value >= kUpright && value <= kLastOrientation ? value : kUpright);
}

}  // namespace codecs

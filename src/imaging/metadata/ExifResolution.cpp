/*
 * Turns the two resolution values and their unit into whole dots per inch. A missing value becomes
 * 0, which the last check refuses, so a caller gets both axes or nothing.
 */
#include "imaging/metadata/ExifResolution.h"

#include <cmath>
#include <limits>

#include "imaging/metadata/ExifDirectory.h"

namespace codecs {
namespace {

constexpr uint16_t kTagXResolution = 0x011A;
constexpr uint16_t kTagYResolution = 0x011B;
constexpr uint16_t kTagResolutionUnit = 0x0128;
constexpr uint16_t kUnitInch = 2;
constexpr uint16_t kUnitCentimetre = 3;

// Rounds halves up; 0 stands for unusable. The negated comparison also catches NaN, and the upper
// bound keeps the cast within int32_t.
int32_t RoundToDpi(double value) {
  const double rounded = std::floor(value + 0.5);
  if (!(rounded >= 1.0) || rounded > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(rounded);
}

}  // namespace

// For example, 118.11 dots per centimetre make 299.9994, which rounds to 300.
int32_t DotsPerCentimetreToInch(double dotsPerCentimetre) { return RoundToDpi(dotsPerCentimetre * 2.54); }

std::optional<Resolution> ReadExifResolution(std::span<const uint8_t> segment) {
  const ExifDirectory directory(ExifTiffStructure(segment));
  const double x = directory.Rational(kTagXResolution).value_or(0);
  const double y = directory.Rational(kTagYResolution).value_or(0);
  const uint16_t unit = directory.Short(kTagResolutionUnit).value_or(kUnitInch);  // inches: the EXIF default
  // Stays at 0 by 0 for any other unit, which ends as no value below.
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

/*
 * Reduces an EXIF block to the facts loading needs, starting from defaults that stand whenever the
 * block or a value cannot be used.
 */
#include "imaging/metadata/ExifFacts.h"

#include "imaging/metadata/ExifBlock.h"
#include "imaging/picture/Resolution.h"

namespace imaging {
namespace {

constexpr uint16_t kUpright = 1;
constexpr uint16_t kLastOrientation = 8;
constexpr uint16_t kUnitInch = 2;
constexpr uint16_t kUnitCentimetre = 3;

std::optional<ExifResolution> ResolutionOf(const ExifBlock& block, std::span<const uint8_t> exif) {
  // A missing or unusable value counts as 0.
  const double x = block.Rational(exif, block.Ifd0(), kExifTagXResolution).value_or(0);
  const double y = block.Rational(exif, block.Ifd0(), kExifTagYResolution).value_or(0);
  const uint16_t unit = block.Short(exif, block.Ifd0(), kExifTagResolutionUnit).value_or(kUnitInch);
  ExifResolution resolution;
  // Another unit leaves both sides at 0, which the check below turns into no resolution; so does
  // one side that is not positive.
  if (unit == kUnitInch) {
    resolution = {WholeDotsPerInch(x), WholeDotsPerInch(y)};
  } else if (unit == kUnitCentimetre) {
    resolution = {DotsPerCentimetreToInch(x), DotsPerCentimetreToInch(y)};
  }
  if (resolution.xDpi <= 0 || resolution.yDpi <= 0) return std::nullopt;
  return resolution;
}

}  // namespace

ExifFacts ReadExifFacts(std::span<const uint8_t> exif) {
  ExifFacts facts;
  const auto block = ExifBlock::Parse(exif);
  if (!block) return facts;
  facts.readable = true;
  const uint16_t orientation = block->Short(exif, block->Ifd0(), kExifTagOrientation).value_or(kUpright);
  // A value such as 0 or 9 is ignored, and the orientation stays at its default of 1.
  if (orientation >= kUpright && orientation <= kLastOrientation) facts.orientation = static_cast<uint8_t>(orientation);
  facts.resolution = ResolutionOf(*block, exif);
  return facts;
}

}  // namespace imaging

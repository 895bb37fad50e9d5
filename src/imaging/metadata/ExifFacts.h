#pragma once
// What Load learns from a picture's EXIF block and acts on: whether the block can be read
// at all, how its stored rows relate to the upright picture, and the resolution its first
// directory states. Read once, by the one EXIF parser (ExifBlock.h).
#include <cstdint>
#include <optional>
#include <span>

namespace imaging {

struct ExifResolution {
  int32_t xDpi = 0;
  int32_t yDpi = 0;
};

struct ExifFacts {
  bool readable = false;  // a TIFF structure whose first directory lies in the block
  // Tag 274 (imaging/operations/Orientation.h): 1 when the block holds none, holds one
  // outside 1 to 8 or of another type than SHORT, or cannot be read.
  uint8_t orientation = 1;
  // XResolution and YResolution in ResolutionUnit (inches when there is none), in dots
  // per inch; no value without a unit of length or without a positive resolution either way.
  std::optional<ExifResolution> resolution;
};

// `exif` is the TIFF structure itself, without the "Exif\0\0" marker JPEG puts before it.
ExifFacts ReadExifFacts(std::span<const uint8_t> exif);

}  // namespace imaging

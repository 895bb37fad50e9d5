#pragma once
// The resolution stored in a JPEG file's EXIF block (APP1 "Exif\0\0" followed by a TIFF
// structure): XResolution, YResolution and ResolutionUnit of the first image directory.
// Nothing else of the block is read or kept.
#include <cstdint>
#include <optional>
#include <span>

namespace codecs {

struct Resolution {
  int32_t xDpi = 0;
  int32_t yDpi = 0;
};

// `segment` is the APP1 payload after its length field. No value when the segment is not
// EXIF, is damaged, or holds no usable (positive) resolution in inches or centimetres.
std::optional<Resolution> ReadExifResolution(std::span<const uint8_t> segment);

// Dots per centimetre to dots per inch, rounded to the nearest integer.
int32_t DotsPerCentimetreToInch(double dotsPerCentimetre);

}  // namespace codecs

#pragma once
// The orientation tag (274) of EXIF metadata: how the stored rows relate to the upright
// picture. 1 is upright; 2 to 8 ask for a mirror, a turn or both (imaging/operations/Orientation.h).
#include <cstdint>
#include <span>

namespace codecs {

// `exif` is the TIFF structure of the metadata, with or without the "Exif\0\0" marker
// before it (JPEG's APP1 payload, a WebP EXIF chunk). 1 when there is no orientation, its
// value is outside 1 to 8, or the metadata is damaged.
uint8_t ExifOrientation(std::span<const uint8_t> exif);

}  // namespace codecs

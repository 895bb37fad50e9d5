#pragma once
// The colour profile (ICC) a picture carries from its source file to its output files.
// Only well-formed profiles of RGB or grey data travel: the pixels of other colour
// spaces (CMYK, Lab) are converted on reading, so their profile no longer fits them.
#include <cstdint>
#include <span>

#include "imaging/CxImage.h"

namespace codecs {

// Profiles above this size are not kept (no real profile comes near it; it is also the
// most that libpng takes into a PNG file).
inline constexpr size_t kMaxIccProfileBytes = 8000000;

// True when the profile is well formed: header, size, signature, tag table inside the
// profile, a device profile with an XYZ or Lab connection space, RGB or grey data.
bool IccProfileWellFormed(std::span<const uint8_t> profile);

// Gives `image` the profile when it is well formed (header, size, signature, tag table
// inside the profile, a device profile with an XYZ or Lab connection space) and
// describes RGB or grey data; anything else, or a profile that does not fit in memory,
// is dropped and the picture keeps no profile.
void KeepIccProfile(CxImage& image, std::span<const uint8_t> profile);

// True when `profile` is not empty, not above the largest size kept, and describes the kind of pixels an output file
// holds: RGB for colour or palette files, grey for greyscale ones.
bool IccProfileFits(std::span<const uint8_t> profile, bool colourPixels);

}  // namespace codecs

#pragma once
// The chunks that carry a colour profile into a PNG file, as libpng writes them: the
// profile deflated in an iCCP chunk named "ICC profile". A profile that libpng knows
// as one of the published sRGB profiles also brings the sRGB gamma in a gAMA chunk
// before it and the sRGB chromaticities in a cHRM chunk after it, for decoders that do
// not read profiles.
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/formats/png/PngChunks.h"

namespace codecs {

// Appends the chunks for `profile`, which must be well formed (imaging::IccProfileUsable).
void AppendPngProfileChunks(std::span<const uint8_t> profile, std::vector<PngChunk>& chunks);

}  // namespace codecs

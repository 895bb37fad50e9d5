#pragma once
// The canvas of a HEIF or AVIF file whose primary picture is put together from others: a
// grid of tiles ("grid") or an overlay ("iovl") states its own output size in its item
// data, and libheif allocates the picture at that size whatever the extent property (the
// size libheif reports) says. A reader checks both sizes before it decodes.
#include <cstdint>

#include "imaging/codecs/Codecs.h"

namespace codecs {

// The output size the primary item's grid or overlay data states; false when the primary
// item is neither, or its data cannot be found (libheif then reports what is wrong).
bool DerivedCanvasSize(FileBytes file, uint32_t& width, uint32_t& height);

}  // namespace codecs

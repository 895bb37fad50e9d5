#pragma once
// A picture reduced to a palette fitted to its own colours: the octree quantizer builds
// the palette, DecreaseBpp maps every pixel to its nearest entry.
#include <cstdint>

#include "imaging/picture/CxImage.h"

namespace imaging {

// Reduces `picture` to `depth` bits with a palette of at most `colours` entries fitted to
// it (the conversion passes 2^depth). The alpha plane stays; a palette whose reserved
// bytes say nothing about transparency is not marked as palette alpha.
void ReduceThroughQuantizer(CxImage& picture, uint32_t depth, uint32_t colours);

}  // namespace imaging

#pragma once
// Which tiles a JPEG 2000 code stream holds, found by walking its tile parts without
// decoding them. OpenJPEG leaves the area of a tile that never comes flat and says
// nothing, so a reader checks this before it decodes.
#include <cstdint>

#include "imaging/codecs/Codecs.h"

namespace codecs {

// True when the code stream in `file` (a bare code stream, or a JP2 file's jp2c box) has
// at least one tile part for each of its `tileCount` tiles.
bool CodeStreamHasEveryTile(FileBytes file, uint32_t tileCount);

}  // namespace codecs

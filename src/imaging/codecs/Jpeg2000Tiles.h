#pragma once
// Which tiles a JPEG 2000 code stream holds, found by walking its tile parts without
// decoding them. OpenJPEG leaves the area of a tile that never comes flat and says
// nothing, so a reader checks this before it decodes.
#include <cstdint>

#include "imaging/codecs/Codecs.h"

namespace codecs {

// False when the code stream in `file` (a bare code stream, or a JP2 file's jp2c box)
// lacks a tile part for one of the tiles its size header lays out; true otherwise, also
// when that header cannot be read (the decoder then reports what is wrong with it). This
// reads only marker headers and runs before OpenJPEG sets up anything per tile, so a
// header that lays out tens of thousands of tiles in a few hundred bytes costs nothing.
bool CodeStreamHasEveryTile(FileBytes file);

}  // namespace codecs

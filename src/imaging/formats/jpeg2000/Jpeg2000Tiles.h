#pragma once
// Whether a JPEG 2000 code stream holds every tile it lays out, found by walking its tile
// parts without decoding them. OpenJPEG leaves the area of a tile that never comes flat
// and says nothing, so a reader checks this before it decodes.
#include <cstdint>

#include "imaging/formats/Codecs.h"

namespace codecs {

// Why the code stream in `file` (a bare code stream, or a JP2 file's jp2c box) cannot
// hold the picture its size header lays out, or nullptr when its structure holds: more
// tiles than a stream may have or its bytes can hold, a tile part that runs past the end
// of the file, or a tile without any tile part. Also nullptr when that header cannot be
// read (the decoder then reports what is wrong with it). A flat picture takes a few
// hundred bytes at any size, so the bytes a stream has say nothing of its picture's
// size; its structure does. This reads only marker headers and runs before OpenJPEG sets
// up anything per tile, so a header that lays out tens of thousands of tiles in a few
// hundred bytes costs nothing.
const char* CodeStreamFault(FileBytes file);

}  // namespace codecs

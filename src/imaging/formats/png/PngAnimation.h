#pragma once
// The frames of an animated PNG (APNG) beyond what libpng reads.
#include "imaging/formats/Codecs.h"

namespace codecs {

// Adds the frames of an animated PNG to `image`, which holds the image libpng read from
// `file`: each frame composed on the canvas, with its delay, and the number of plays.
// A still file leaves `image` as it is; false with a reason when a frame is damaged.
bool ReadPngAnimation(FileBytes file, CxImage& image);

}  // namespace codecs

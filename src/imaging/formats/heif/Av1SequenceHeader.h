#pragma once
// The frame size AV1 sequence headers allow. dav1d allocates a frame at the size its
// frame header states, before it decodes any data, so a reader checks the largest size
// the sequence headers leave a frame header first.
#include <cstdint>

#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/PixelSize.h"

namespace codecs {

// The largest frame the sequence headers among `obus` allow, a series of AV1 open
// bitstream units (each with its size field, as AVIF stores them); 0 x 0 when there is
// none. Reading stops at the first unit that does not fit.
PixelSize LargestAv1Frame(FileBytes obus);

}  // namespace codecs

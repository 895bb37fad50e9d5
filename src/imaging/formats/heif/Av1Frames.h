#pragma once
// The size of the frames an AV1 item codes. dav1d allocates each frame at the size its
// frame header states, before it decodes any data, so a reader checks that size first:
// the sequence header's largest frame, or, where a frame header overrides it, the size
// the frame header writes.
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/PixelSize.h"
#include "imaging/formats/heif/Av1SequenceHeader.h"

namespace codecs {

// The sequence headers among `obus` (an av1C property's configuration units) that can be
// read.
std::vector<Av1SequenceHeader> Av1SequenceHeadersIn(FileBytes obus);

// The largest frame among the open bitstream units of an item (each with its size field,
// as AVIF stores them), whose data is `pieces` one after the other (its extents, read
// where they lie). A frame header is read with the last sequence header before it in
// the item, or, before any, with each of `configured` (those of the item properties),
// counting the largest. A frame header that cannot be read counts at the largest size
// its sequence header lets one write. 0 x 0 when no frame is coded. Reading stops at the
// first unit that does not fit; only the first bytes of each unit are looked at.
PixelSize LargestCodedAv1Frame(std::span<const FileBytes> pieces, std::span<const Av1SequenceHeader> configured);

}  // namespace codecs

#pragma once
// Walking the boxes of ISO base media files (HEIF, AVIF) and JP2 files: each box is its
// length (32 bits, or 64 after a length of 1, or 0 for "to the end"), its type, then its
// contents.
#include <cstddef>
#include <cstdint>

#include "imaging/formats/common/ByteReader.h"

namespace codecs {

// The next box of an ISO media file before `end`: its type, and where it ends; `reader`
// is left at its contents. False when no whole box is left.
bool NextBox(ByteReader& reader, size_t end, uint32_t& type, size_t& boxEnd);

// Moves `reader` into the first box of `wanted` type before `end`; answers where that box
// ends, or 0 when there is none.
size_t EnterBox(ByteReader& reader, size_t end, uint32_t wanted);

}  // namespace codecs

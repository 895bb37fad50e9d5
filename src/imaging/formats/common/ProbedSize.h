#pragma once
// How the size probes answer: a size read from a header, when it is one a picture can have.
#include <cstdint>

#include "imaging/formats/common/ByteReader.h"

namespace codecs {

// True, with the size, when `reader` read the whole header and both sides are above zero
// and fit 32 bits.
inline bool ProbedSize(const ByteReader& reader, int64_t w, int64_t h, uint32_t& width, uint32_t& height) {
  if (reader.Failed() || w <= 0 || h <= 0 || w > UINT32_MAX || h > UINT32_MAX) return false;
  width = static_cast<uint32_t>(w);
  height = static_cast<uint32_t>(h);
  return true;
}

}  // namespace codecs

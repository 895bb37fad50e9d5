#pragma once
// A zlib stream of literals only: the input is cut into blocks, and every block gets the
// Huffman code fitted to its own byte counts. On data with few repeats (the filtered
// rows of photographs) this is as small as deflate gets for a fraction of a matcher's
// time; blocks far larger than zlib's own keep the cost of sending codes low.
#include <cstdint>
#include <span>

#include "imaging/codecs/DeflateSink.h"

namespace codecs {

// Writes the whole stream (header, blocks, Adler-32) into `sink`.
void DeflateLiterals(std::span<const uint8_t> input, DeflateSink& sink);

}  // namespace codecs

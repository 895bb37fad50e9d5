#pragma once
// The variable-length LZW coding of GIF image data (codes of up to 12 bits, packed from
// the least significant bit, with clear and end codes).
#include <cstdint>
#include <span>
#include <vector>

namespace codecs {

enum class LzwResult {
  kComplete,  // every pixel was decoded
  kShort,     // the data ended first; the remaining pixels are 0
  kDamaged,   // a code that cannot occur; the remaining pixels are 0
};

// Decodes `data` (the image's sub-blocks joined) into exactly pixels.size() indices.
// `minimumCodeSize` must be 2 to 11, so that the first codes fit in 12 bits. Work is bounded by the size of data and pixels.
LzwResult DecodeGifLzw(std::span<const uint8_t> data, int minimumCodeSize, std::span<uint8_t> pixels);

// Appends the LZW data for `indices` (each below 2^minimumCodeSize), without framing.
void EncodeGifLzw(std::span<const uint8_t> indices, int minimumCodeSize, std::vector<uint8_t>& out);

}  // namespace codecs

#pragma once
// The deflate step of the PNG writer: the filtered rows (each row's filter byte and its
// bytes) become one zlib stream. Which coding is smallest depends on the picture: on a
// photograph's rows, where repeats are rare and short, Huffman coding of single bytes
// beats string matching and costs a fraction of its time; drawings and screenshots
// need a matcher. The coding is chosen by trying both on part of the rows.
#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/codecs/DeflateSink.h"

namespace codecs {

enum class PngRowCoding {
  kHuffmanOnly,  // every byte a literal
  kMatching,     // literals and matches found by a deep search
};

// Deflates `rows` into one complete zlib stream (header and checksum included) with the
// coding the rows call for. False when memory runs out.
bool DeflatePngRows(std::span<const uint8_t> rows, size_t rowStride, DeflateSink& sink);

// The same with the coding given.
bool DeflatePngRowsWith(PngRowCoding coding, std::span<const uint8_t> rows, DeflateSink& sink);

// The coding DeflatePngRows takes for rows too large to be deflated both ways: the one
// that makes bands of rows spread over the picture smaller.
PngRowCoding ChoosePngRowCoding(std::span<const uint8_t> rows, size_t rowStride);

}  // namespace codecs

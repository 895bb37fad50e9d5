#pragma once
// The deflate step of the PNG writer: the filtered rows (each row's filter byte and its
// bytes) become one zlib stream. Which coding is smallest depends on the picture: on a
// photograph's rows, where repeats are rare and short, Huffman coding of single bytes
// beats string matching and costs a fraction of its time; drawings and screenshots
// need a matcher. The coding is chosen by trying both on part of the rows.
#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/formats/png/DeflateSink.h"

namespace codecs {

enum class PngRowCoding {
  kHuffmanOnly,  // every byte a literal
  kMatching,     // literals and matches found by a deep search
};

// The filtered rows of a picture, made on demand: every row is RowStride() bytes, its
// filter's type byte and its filtered bytes.
class FilteredRows {
 public:
  virtual uint32_t RowCount() const = 0;
  virtual size_t RowStride() const = 0;
  // Row `row`'s bytes [first, first + out.size()), within the row.
  virtual void Read(uint32_t row, size_t first, std::span<uint8_t> out) = 0;

 protected:
  ~FilteredRows() = default;
};

// Deflates the rows into one complete zlib stream (header and checksum included) with
// the coding they call for: rows of up to 512 KB are deflated both ways and the smaller
// stream kept; larger ones take the coding that makes sample bands spread over the
// rows smaller. False when memory runs out.
bool DeflatePngRows(FilteredRows& rows, DeflateSink& sink);

// The coding DeflatePngRows takes for rows too large to be deflated both ways.
PngRowCoding ChoosePngRowCoding(FilteredRows& rows);

// Deflates `bytes` with the coding given.
bool DeflatePngRowsWith(PngRowCoding coding, std::span<const uint8_t> bytes, DeflateSink& sink);

}  // namespace codecs

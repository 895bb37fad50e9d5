#pragma once
// A zlib stream of literals only: the input is cut into blocks, and every block gets the
// Huffman code fitted to its own byte counts. On data with few repeats (the filtered
// rows of photographs) this is as small as deflate gets for a fraction of a matcher's
// time; blocks far larger than zlib's own keep the cost of sending codes low.
#include <cstdint>
#include <memory>
#include <span>

#include "imaging/formats/png/DeflateSink.h"

namespace codecs {

// Takes the input piece by piece; the stream is the same however the input is cut.
class LiteralDeflater {
 public:
  explicit LiteralDeflater(DeflateSink& sink);
  ~LiteralDeflater();
  LiteralDeflater(const LiteralDeflater&) = delete;
  LiteralDeflater& operator=(const LiteralDeflater&) = delete;

  void Write(std::span<const uint8_t> input);
  // Codes the last block and the Adler-32, and ends the stream in the sink.
  void Finish();

 private:
  struct Coder;
  std::unique_ptr<Coder> coder_;
};

// Writes the whole stream (header, blocks, Adler-32) into `sink`.
void DeflateLiterals(std::span<const uint8_t> input, DeflateSink& sink);

}  // namespace codecs

#pragma once
// PNG files as chunks: the signature, then chunks of a length, a four-letter type, the
// data and a CRC of type and data, the image data among them as a run of IDAT chunks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "imaging/formats/png/DeflateSink.h"

namespace codecs {

struct PngChunk {
  std::array<char, 4> type;
  std::vector<uint8_t> data;
};

void AppendPngSignature(std::vector<uint8_t>& file);

void AppendPngChunk(std::vector<uint8_t>& file, const PngChunk& chunk);

// The deflated image data, written as IDAT chunks at the end of `file` as it comes; or,
// for the later frames of an animation, as fdAT chunks, each opening with the next
// number of the file's `sequence`.
class IdatChunkSink final : public DeflateSink {
 public:
  IdatChunkSink(std::vector<uint8_t>& file);
  IdatChunkSink(std::vector<uint8_t>& file, uint32_t& sequence);
  std::span<uint8_t> Room(size_t used) override;
  void End(size_t used) override;

 private:
  void Open();
  void Close();

  std::vector<uint8_t>& file_;
  uint32_t* sequence_ = nullptr;  // for fdAT chunks
  size_t chunk_ = 0;   // offset of the open chunk
  size_t filled_ = 0;  // of its data
};

}  // namespace codecs

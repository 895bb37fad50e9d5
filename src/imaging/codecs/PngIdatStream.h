#pragma once
// The PNG writer lets libpng lay out the file and filter the rows, but does its own
// deflating. libpng writes the image data stored (deflate level 0), so the filtered rows
// pass through zlib unchanged; this takes libpng's output apart again: every chunk but
// IDAT goes on to the file, the IDAT chunks' stream is inflated back into the filtered
// rows, and the place of the first IDAT chunk is kept for the stream that replaces it.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/codecs/PngDeflate.h"

namespace codecs {

class StoredIdatSplitter {
 public:
  // `file` receives the chunks, `rows` the filtered rows, exactly as many as it holds.
  StoredIdatSplitter(std::vector<uint8_t>& file, std::span<uint8_t> rows);
  ~StoredIdatSplitter();
  StoredIdatSplitter(const StoredIdatSplitter&) = delete;
  StoredIdatSplitter& operator=(const StoredIdatSplitter&) = delete;

  // Takes the next bytes of libpng's output, in pieces of any size. False when memory
  // runs out or the image data is not a zlib stream of exactly the expected rows.
  bool Write(std::span<const uint8_t> bytes);

  // True when the output ended after a whole chunk and the image data was complete.
  bool Complete() const;
  std::span<const uint8_t> Rows() const { return rows_; }
  size_t IdatOffset() const { return idatOffset_; }

 private:
  enum class State { kPassing, kHeader, kIdatData, kIdatCrc };

  bool Inflate(std::span<const uint8_t> data);

  std::vector<uint8_t>& file_;
  std::span<uint8_t> rows_;
  size_t rowsFilled_ = 0;
  z_stream inflater_{};
  bool inflaterReady_ = false;
  bool streamEnded_ = false;
  State state_ = State::kPassing;
  uint64_t remaining_ = 8;  // of the current state; the signature passes first
  uint8_t header_[8] = {};
  size_t headerFilled_ = 0;
  size_t idatOffset_ = 0;
  bool idatSeen_ = false;
};

// Writes the stream it is handed into `file` as IDAT chunks at `offset`; what followed
// that place in the file moves after the chunks when the stream ends.
class IdatChunkSink final : public DeflateSink {
 public:
  // `expectedBytes`, about the size the stream may reach, is reserved up front.
  IdatChunkSink(std::vector<uint8_t>& file, size_t offset, size_t expectedBytes);
  std::span<uint8_t> Room(size_t used) override;
  void End(size_t used) override;

 private:
  void Open();
  void Close();

  std::vector<uint8_t>& file_;
  std::vector<uint8_t> tail_;
  size_t chunk_ = 0;   // offset of the open chunk
  size_t filled_ = 0;  // of its data
};

}  // namespace codecs

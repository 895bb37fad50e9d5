#include "imaging/formats/png/PngChunks.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "imaging/picture/ByteOrder.h"

namespace codecs {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kChunkHeader = 8;  // length and type
// The image data is cut into chunks of this size, few enough to cost nothing and small
// enough for decoders that read a chunk at a time.
constexpr size_t kIdatChunkBytes = size_t{1} << 20;
// The room handed to the deflater at a time.
constexpr size_t kRoomBytes = size_t{1} << 18;

// The CRC of a chunk's type and data, which follow its length at `chunk`.
void AppendCrc(std::vector<uint8_t>& file, size_t chunk) {
  const uint8_t* typeAndData = file.data() + chunk + 4;
  const size_t length = file.size() - chunk - 4;
  const auto crc = static_cast<uint32_t>(crc32(0, typeAndData, static_cast<uInt>(length)));
  file.resize(file.size() + 4);
  imaging::StoreBe32(file.data() + file.size() - 4, crc);
}

}  // namespace

void AppendPngSignature(std::vector<uint8_t>& file) {
  file.insert(file.end(), std::begin(kSignature), std::end(kSignature));
}

void AppendPngChunk(std::vector<uint8_t>& file, const PngChunk& chunk) {
  const size_t start = file.size();
  file.resize(start + kChunkHeader);
  imaging::StoreBe32(file.data() + start, static_cast<uint32_t>(chunk.data.size()));
  std::memcpy(file.data() + start + 4, chunk.type.data(), 4);
  file.insert(file.end(), chunk.data.begin(), chunk.data.end());
  AppendCrc(file, start);
}

IdatChunkSink::IdatChunkSink(std::vector<uint8_t>& file) : file_(file) { Open(); }

IdatChunkSink::IdatChunkSink(std::vector<uint8_t>& file, uint32_t& sequence) : file_(file), sequence_(&sequence) {
  Open();
}

void IdatChunkSink::Open() {
  chunk_ = file_.size();
  filled_ = 0;
  file_.resize(chunk_ + kChunkHeader);
  std::memcpy(file_.data() + chunk_ + 4, sequence_ != nullptr ? "fdAT" : "IDAT", 4);
  if (sequence_ != nullptr) {
    file_.resize(file_.size() + 4);
    imaging::StoreBe32(file_.data() + chunk_ + kChunkHeader, (*sequence_)++);
    filled_ = 4;
  }
}

void IdatChunkSink::Close() {
  file_.resize(chunk_ + kChunkHeader + filled_);
  imaging::StoreBe32(file_.data() + chunk_, static_cast<uint32_t>(filled_));
  AppendCrc(file_, chunk_);
}

std::span<uint8_t> IdatChunkSink::Room(size_t used) {
  filled_ += used;
  if (filled_ == kIdatChunkBytes) {
    Close();
    Open();
  }
  const size_t room = std::min(kIdatChunkBytes - filled_, kRoomBytes);
  file_.resize(chunk_ + kChunkHeader + filled_ + room);
  return std::span<uint8_t>(file_).last(room);
}

void IdatChunkSink::End(size_t used) {
  filled_ += used;
  Close();
}

}  // namespace codecs

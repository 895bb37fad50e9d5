/*
 * Takes a PNG byte stream apart and later puts a new compressed stream where its image data was.
 * StoredIdatSplitter::Write walks the chunks with a state machine that survives between calls:
 * other chunks are copied to the file, while IDAT data goes through Inflate into the row buffer.
 * IdatOffset() then gives the place where IdatChunkSink cuts the file. The sink sets the rest
 * aside, grows chunks through Room and puts the rest back in End, so nothing else may resize the
 * file in between.
 */
#include "imaging/codecs/PngIdatStream.h"

#include <algorithm>
#include <cstring>

namespace codecs {
namespace {

constexpr size_t kChunkFrame = 12;  // length, type and CRC
// The replacing stream is cut into chunks of this size, few enough to cost nothing and
// small enough for decoders that read a chunk at a time.
constexpr size_t kIdatChunkBytes = size_t{1} << 20;
// The room handed to the deflater at a time.
constexpr size_t kRoomBytes = size_t{1} << 18;
constexpr uint8_t kIdatType[4] = {'I', 'D', 'A', 'T'};

uint32_t Big32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void PutBig32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

}  // namespace

StoredIdatSplitter::StoredIdatSplitter(std::vector<uint8_t>& file, std::span<uint8_t> rows) : file_(file), rows_(rows) {
  inflaterReady_ = inflateInit(&inflater_) == Z_OK;
}

StoredIdatSplitter::~StoredIdatSplitter() {
  if (inflaterReady_) inflateEnd(&inflater_);
}

bool StoredIdatSplitter::Inflate(std::span<const uint8_t> data) {
  while (!data.empty()) {
    if (streamEnded_) return false;  // data after the end of the stream
    // Stored data comes in pieces far below 4 GB: libpng's chunks are small.
    inflater_.next_in = const_cast<Bytef*>(data.data());
    inflater_.avail_in = static_cast<uInt>(data.size());
    inflater_.next_out = rows_.data() + rowsFilled_;
    // zlib counts in 32 bits, so a larger row buffer is offered at most 1 GiB at a time.
    inflater_.avail_out = static_cast<uInt>(std::min<size_t>(rows_.size() - rowsFilled_, 1u << 30));
    const uInt room = inflater_.avail_out;
    const int result = inflate(&inflater_, Z_NO_FLUSH);
    rowsFilled_ += room - inflater_.avail_out;
    if (result == Z_STREAM_END) {
      streamEnded_ = true;
    } else if (result != Z_OK) {
      return false;  // damaged, or more rows than the picture has
    }
    data = data.subspan(data.size() - inflater_.avail_in);
  }
  return true;
}

bool StoredIdatSplitter::Write(std::span<const uint8_t> bytes) {
  if (!inflaterReady_) return false;
  while (!bytes.empty()) {
    if (state_ == State::kHeader) {
      const size_t take = std::min(bytes.size(), sizeof header_ - headerFilled_);
      std::memcpy(header_ + headerFilled_, bytes.data(), take);
      headerFilled_ += take;
      bytes = bytes.subspan(take);
      // A header split between two calls stays in header_ until the next Write brings the rest.
      if (headerFilled_ < sizeof header_) return true;
      headerFilled_ = 0;
      remaining_ = Big32(header_);
      if (std::equal(header_ + 4, header_ + 8, kIdatType)) {
        if (!idatSeen_) idatOffset_ = file_.size();
        idatSeen_ = true;
        state_ = State::kIdatData;
      } else {
        file_.insert(file_.end(), header_, header_ + sizeof header_);
        // remaining_ has 64 bits, so even a length of 0xFFFFFFFF does not wrap here.
        remaining_ += 4;  // the chunk's CRC passes with its data
        state_ = State::kPassing;
      }
      continue;
    }
    const size_t take = static_cast<size_t>(std::min<uint64_t>(bytes.size(), remaining_));
    if (state_ == State::kPassing) file_.insert(file_.end(), bytes.begin(), bytes.begin() + take);
    // In kIdatCrc neither test applies: the CRC is dropped along with the chunk it belonged to.
    if (state_ == State::kIdatData && !Inflate(bytes.first(take))) return false;
    bytes = bytes.subspan(take);
    remaining_ -= take;
    if (remaining_ > 0) continue;
    if (state_ == State::kIdatData) {
      state_ = State::kIdatCrc;
      remaining_ = 4;
    } else {
      state_ = State::kHeader;
    }
  }
  return true;
}

bool StoredIdatSplitter::Complete() const {
  return state_ == State::kHeader && headerFilled_ == 0 && idatSeen_ && streamEnded_ && rowsFilled_ == rows_.size();
}

IdatChunkSink::IdatChunkSink(std::vector<uint8_t>& file, size_t offset, size_t expectedBytes)
    : file_(file), tail_(file.begin() + static_cast<ptrdiff_t>(offset), file.end()) {
  // tail_ was copied by the initializer list, before this cut discards those bytes.
  file_.resize(offset);
  const size_t chunks = expectedBytes / kIdatChunkBytes + 1;
  file_.reserve(offset + expectedBytes + chunks * kChunkFrame + tail_.size());
  Open();
}

// Leaves the length field unset, since the size is known only when Close fills it in.
void IdatChunkSink::Open() {
  chunk_ = file_.size();
  filled_ = 0;
  file_.resize(chunk_ + 8);
  std::memcpy(file_.data() + chunk_ + 4, kIdatType, 4);
}

// The file must end with the chunk's last data byte, because the CRC is appended there. The CRC
// covers type and data but not the length, hence the start at chunk + 4.
void IdatChunkSink::Close() {
  uint8_t* chunk = file_.data() + chunk_;
  PutBig32(chunk, static_cast<uint32_t>(filled_));
  uint8_t crc[4];
  PutBig32(crc, static_cast<uint32_t>(crc32(0, chunk + 4, static_cast<uInt>(4 + filled_))));
  file_.insert(file_.end(), crc, crc + 4);
}

// `used` counts the bytes written into the span handed out before; the resize drops what was left
// of it. That span must not be used after this call, which may move the file's memory.
std::span<uint8_t> IdatChunkSink::Room(size_t used) {
  filled_ += used;
  file_.resize(chunk_ + 8 + filled_);
  if (filled_ == kIdatChunkBytes) {
    Close();
    Open();
  }
  // Room never crosses a chunk's end, so filled_ meets the limit exactly: with 900000 bytes
  // filled, 148576 are offered instead of 262144.
  const size_t room = std::min(kIdatChunkBytes - filled_, kRoomBytes);
  file_.resize(file_.size() + room);
  return std::span<uint8_t>(file_).last(room);
}

void IdatChunkSink::End(size_t used) {
  filled_ += used;
  file_.resize(chunk_ + 8 + filled_);
  Close();
  file_.insert(file_.end(), tail_.begin(), tail_.end());
}

}  // namespace codecs

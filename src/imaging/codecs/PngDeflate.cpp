#include "imaging/codecs/PngDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "imaging/codecs/LiteralDeflate.h"

namespace codecs {
namespace {

// The matcher: zlib's deepest level with its search changed: a match is weighed against
// the next position's only when shorter than 4 bytes, and the chain is cut to 768 links
// (a quarter of that once a match of 8 bytes is in hand); blocks of 8192 symbols follow
// the changes of a drawing closely. On the filtered rows of drawings and screenshots
// this comes within about half a percent of level 9's size, and below it on some, in
// about a third of its time.
constexpr int kWindowBits = 15;
constexpr int kMemLevel = 7;
constexpr int kGoodLength = 8;
constexpr int kMaxLazy = 4;
constexpr int kNiceLength = 258;
constexpr int kMaxChain = 768;

// Rows up to this many bytes are deflated both ways and the smaller stream is kept;
// larger ones are judged by bands of rows spread over the picture.
constexpr size_t kTrialBothLimit = size_t{1} << 19;
constexpr size_t kSampleBands = 8;
constexpr size_t kSampleBandBytes = size_t{1} << 15;

// zlib counts bytes in 32-bit units; longer input is fed in pieces.
constexpr size_t kMaxPiece = size_t{1} << 30;

class Matcher {
 public:
  Matcher() {
    ready_ = deflateInit2(&stream_, Z_BEST_COMPRESSION, Z_DEFLATED, kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Matcher() { deflateEnd(&stream_); }
  Matcher(const Matcher&) = delete;
  Matcher& operator=(const Matcher&) = delete;

  // Deflates all of `input` as one stream into `sink`.
  bool Run(std::span<const uint8_t> input, DeflateSink& sink) {
    // A reset puts the search back to the level's own; the matcher's is set again.
    if (!ready_ || deflateReset(&stream_) != Z_OK ||
        deflateTune(&stream_, kGoodLength, kMaxLazy, kNiceLength, kMaxChain) != Z_OK) {
      return false;
    }
    std::span<uint8_t> room = Aim(sink.Room(0));
    for (;;) {
      if (room.empty()) return false;
      const size_t piece = std::min(input.size(), kMaxPiece);
      stream_.next_in = const_cast<Bytef*>(input.data());
      stream_.avail_in = static_cast<uInt>(piece);
      const int result = deflate(&stream_, piece == input.size() ? Z_FINISH : Z_NO_FLUSH);
      input = input.subspan(piece - stream_.avail_in);
      const size_t used = room.size() - stream_.avail_out;
      if (result == Z_STREAM_END) {
        sink.End(used);
        return true;
      }
      if (result != Z_OK && result != Z_BUF_ERROR) return false;
      if (stream_.avail_out == 0) room = Aim(sink.Room(used));
    }
  }

 private:
  std::span<uint8_t> Aim(std::span<uint8_t> room) {
    room = room.first(std::min(room.size(), kMaxPiece));
    stream_.next_out = room.data();
    stream_.avail_out = static_cast<uInt>(room.size());
    return room;
  }

  z_stream stream_{};
  bool ready_ = false;
};

// Counts a stream's bytes and drops them.
class CountingSink final : public DeflateSink {
 public:
  std::span<uint8_t> Room(size_t used) override {
    total_ += used;
    return scratch_;
  }
  void End(size_t used) override { total_ += used; }
  uint64_t Total() const { return total_; }

 private:
  std::array<uint8_t, 1 << 14> scratch_;
  uint64_t total_ = 0;
};

// Keeps a stream in memory.
class VectorSink final : public DeflateSink {
 public:
  std::span<uint8_t> Room(size_t used) override {
    filled_ += used;
    bytes_.resize(filled_ + kStep);
    return std::span<uint8_t>(bytes_).subspan(filled_);
  }
  void End(size_t used) override { bytes_.resize(filled_ + used); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  static constexpr size_t kStep = size_t{1} << 16;
  std::vector<uint8_t> bytes_;
  size_t filled_ = 0;
};

void Emit(std::span<const uint8_t> bytes, DeflateSink& sink) {
  size_t used = 0;
  for (;;) {
    const std::span<uint8_t> room = sink.Room(used);
    used = std::min(room.size(), bytes.size());
    std::copy_n(bytes.begin(), used, room.begin());
    bytes = bytes.subspan(used);
    if (bytes.empty()) break;
  }
  sink.End(used);
}

bool Deflate(PngRowCoding coding, std::span<const uint8_t> input, DeflateSink& sink, Matcher& matcher) {
  if (coding == PngRowCoding::kHuffmanOnly) {
    DeflateLiterals(input, sink);
    return true;
  }
  return matcher.Run(input, sink);
}

// Bytes the bands of rows deflate to, each band a stream of its own; 0 on failure.
uint64_t SampleSize(PngRowCoding coding, std::span<const uint8_t> rows, size_t rowStride, Matcher& matcher) {
  CountingSink counter;
  const size_t rowCount = rows.size() / rowStride;
  const size_t bandRows = std::clamp<size_t>(kSampleBandBytes / rowStride, 1, rowCount);
  for (size_t band = 0; band < kSampleBands; ++band) {
    const size_t first = std::min(rowCount - bandRows, rowCount * band / kSampleBands);
    if (!Deflate(coding, rows.subspan(first * rowStride, bandRows * rowStride), counter, matcher)) return 0;
  }
  return counter.Total();
}

PngRowCoding Choose(std::span<const uint8_t> rows, size_t rowStride, Matcher& matcher) {
  if (rowStride == 0 || rows.size() < rowStride) return PngRowCoding::kMatching;
  const uint64_t huffman = SampleSize(PngRowCoding::kHuffmanOnly, rows, rowStride, matcher);
  const uint64_t matching = SampleSize(PngRowCoding::kMatching, rows, rowStride, matcher);
  return matching == 0 || huffman <= matching ? PngRowCoding::kHuffmanOnly : PngRowCoding::kMatching;
}

}  // namespace

PngRowCoding ChoosePngRowCoding(std::span<const uint8_t> rows, size_t rowStride) {
  Matcher matcher;
  return Choose(rows, rowStride, matcher);
}

bool DeflatePngRowsWith(PngRowCoding coding, std::span<const uint8_t> rows, DeflateSink& sink) {
  try {
    Matcher matcher;
    return Deflate(coding, rows, sink, matcher);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool DeflatePngRows(std::span<const uint8_t> rows, size_t rowStride, DeflateSink& sink) {
  try {
    Matcher matcher;
    if (rows.size() > kTrialBothLimit) return Deflate(Choose(rows, rowStride, matcher), rows, sink, matcher);
    VectorSink huffman;
    VectorSink matched;
    if (!Deflate(PngRowCoding::kHuffmanOnly, rows, huffman, matcher) ||
        !Deflate(PngRowCoding::kMatching, rows, matched, matcher)) {
      return false;
    }
    Emit(matched.Bytes().size() < huffman.Bytes().size() ? matched.Bytes() : huffman.Bytes(), sink);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace codecs

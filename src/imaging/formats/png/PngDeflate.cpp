#include "imaging/formats/png/PngDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <vector>

#include "imaging/formats/png/LiteralDeflate.h"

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
// larger ones are judged by bands spread over the rows. A band is as many whole rows as
// fit in its size, or that many bytes of one row where a row is longer, so that a
// picture of a few very long rows is judged as quickly as any other.
constexpr uint64_t kTrialBothLimit = uint64_t{1} << 19;
constexpr size_t kSampleBands = 8;
constexpr size_t kSampleBandBytes = size_t{1} << 15;

// The filtered rows go to the coder in pieces of this size.
constexpr size_t kPieceBytes = size_t{1} << 16;

// zlib counts bytes in 32-bit units; longer input and output are handled in pieces.
constexpr size_t kMaxPiece = size_t{1} << 30;

class Matcher {
 public:
  Matcher() {
    ready_ = deflateInit2(&stream_, Z_BEST_COMPRESSION, Z_DEFLATED, kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Matcher() { deflateEnd(&stream_); }
  Matcher(const Matcher&) = delete;
  Matcher& operator=(const Matcher&) = delete;

  // Starts a new stream into `sink`.
  bool Begin(DeflateSink& sink) {
    // A reset puts the search back to the level's own; the matcher's is set again.
    if (!ready_ || deflateReset(&stream_) != Z_OK ||
        deflateTune(&stream_, kGoodLength, kMaxLazy, kNiceLength, kMaxChain) != Z_OK) {
      return false;
    }
    sink_ = &sink;
    Aim(sink.Room(0));
    return !room_.empty();
  }

  bool Write(std::span<const uint8_t> input) { return Feed(input, false); }
  bool Finish() { return Feed({}, true); }

 private:
  bool Feed(std::span<const uint8_t> input, bool finish) {
    for (;;) {
      const size_t piece = std::min(input.size(), kMaxPiece);
      stream_.next_in = const_cast<Bytef*>(input.data());
      stream_.avail_in = static_cast<uInt>(piece);
      const int result = deflate(&stream_, finish && piece == input.size() ? Z_FINISH : Z_NO_FLUSH);
      input = input.subspan(piece - stream_.avail_in);
      if (result == Z_STREAM_END) {
        sink_->End(room_.size() - stream_.avail_out);
        return true;
      }
      if (result != Z_OK && result != Z_BUF_ERROR) return false;
      if (stream_.avail_out == 0) {
        Aim(sink_->Room(room_.size()));
        if (room_.empty()) return false;
      } else if (input.empty() && !finish) {
        return true;
      }
    }
  }

  void Aim(std::span<uint8_t> room) {
    room_ = room.first(std::min(room.size(), kMaxPiece));
    stream_.next_out = room_.data();
    stream_.avail_out = static_cast<uInt>(room_.size());
  }

  z_stream stream_{};
  bool ready_ = false;
  DeflateSink* sink_ = nullptr;
  std::span<uint8_t> room_;
};

// One stream in the coding given, fed piece by piece.
class CodedStream {
 public:
  CodedStream(PngRowCoding coding, DeflateSink& sink, Matcher& matcher) {
    if (coding == PngRowCoding::kMatching) {
      matcher_ = &matcher;
      ok_ = matcher.Begin(sink);
    } else {
      literals_.emplace(sink);
    }
  }

  bool Write(std::span<const uint8_t> input) {
    if (literals_) {
      literals_->Write(input);
    } else if (ok_) {
      ok_ = matcher_->Write(input);
    }
    return ok_;
  }

  bool Finish() {
    if (literals_) {
      literals_->Finish();
    } else if (ok_) {
      ok_ = matcher_->Finish();
    }
    return ok_;
  }

 private:
  Matcher* matcher_ = nullptr;
  std::optional<LiteralDeflater> literals_;
  bool ok_ = true;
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

bool Deflate(PngRowCoding coding, std::span<const uint8_t> bytes, DeflateSink& sink, Matcher& matcher) {
  CodedStream stream(coding, sink, matcher);
  return stream.Write(bytes) && stream.Finish();
}

uint64_t TotalBytes(const FilteredRows& rows) { return uint64_t{rows.RowCount()} * rows.RowStride(); }

// Bytes [offset, offset + out.size()) of the rows one after another.
void ReadBytes(FilteredRows& rows, uint64_t offset, std::span<uint8_t> out) {
  const size_t stride = rows.RowStride();
  while (!out.empty()) {
    const auto row = static_cast<uint32_t>(offset / stride);
    const size_t first = static_cast<size_t>(offset % stride);
    const size_t count = std::min(out.size(), stride - first);
    rows.Read(row, first, out.first(count));
    out = out.subspan(count);
    offset += count;
  }
}

// All the rows through one stream, a piece at a time.
bool DeflateInPieces(FilteredRows& rows, CodedStream& stream) {
  const uint64_t total = TotalBytes(rows);
  std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(total, kPieceBytes)));
  for (uint64_t offset = 0; offset < total; offset += piece.size()) {
    const auto count = static_cast<size_t>(std::min<uint64_t>(piece.size(), total - offset));
    ReadBytes(rows, offset, std::span<uint8_t>(piece).first(count));
    if (!stream.Write(std::span<const uint8_t>(piece).first(count))) return false;
  }
  return stream.Finish();
}

PngRowCoding Choose(FilteredRows& rows, Matcher& matcher) {
  const size_t stride = rows.RowStride();
  const uint32_t rowCount = rows.RowCount();
  if (stride == 0 || rowCount == 0) return PngRowCoding::kMatching;
  const uint64_t total = TotalBytes(rows);
  const bool wholeRows = stride <= kSampleBandBytes;
  const size_t bandRows = wholeRows ? std::min<size_t>(kSampleBandBytes / stride, rowCount) : 0;
  const auto bandBytes = static_cast<size_t>(wholeRows ? bandRows * stride : kSampleBandBytes);
  std::vector<uint8_t> band(bandBytes);
  CountingSink huffman;
  CountingSink matching;
  bool matched = true;
  for (size_t i = 0; i < kSampleBands; ++i) {
    const uint64_t start = wholeRows
                               ? std::min<uint64_t>(rowCount - bandRows, uint64_t{rowCount} * i / kSampleBands) * stride
                               : std::min<uint64_t>(total - bandBytes, total * i / kSampleBands);
    ReadBytes(rows, start, band);
    Deflate(PngRowCoding::kHuffmanOnly, band, huffman, matcher);
    matched = matched && Deflate(PngRowCoding::kMatching, band, matching, matcher);
  }
  return !matched || huffman.Total() <= matching.Total() ? PngRowCoding::kHuffmanOnly : PngRowCoding::kMatching;
}

}  // namespace

PngRowCoding ChoosePngRowCoding(FilteredRows& rows) {
  Matcher matcher;
  return Choose(rows, matcher);
}

bool DeflatePngRowsWith(PngRowCoding coding, std::span<const uint8_t> bytes, DeflateSink& sink) {
  try {
    Matcher matcher;
    return Deflate(coding, bytes, sink, matcher);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool DeflatePngRows(FilteredRows& rows, DeflateSink& sink) {
  try {
    Matcher matcher;
    const uint64_t total = TotalBytes(rows);
    if (total > kTrialBothLimit) {
      CodedStream stream(Choose(rows, matcher), sink, matcher);
      return DeflateInPieces(rows, stream);
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(total));
    ReadBytes(rows, 0, bytes);
    VectorSink huffman;
    VectorSink matched;
    if (!Deflate(PngRowCoding::kHuffmanOnly, bytes, huffman, matcher) ||
        !Deflate(PngRowCoding::kMatching, bytes, matched, matcher)) {
      return false;
    }
    Emit(matched.Bytes().size() < huffman.Bytes().size() ? matched.Bytes() : huffman.Bytes(), sink);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace codecs

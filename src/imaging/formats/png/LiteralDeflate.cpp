#include "imaging/formats/png/LiteralDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace codecs {
namespace {

// Bytes per block: large enough that the code tables cost little, small enough to
// follow the changes of a picture from top to bottom.
constexpr size_t kBlockBytes = size_t{1} << 18;
constexpr int kEndOfBlock = 256;
constexpr int kLiteralSymbols = 257;  // the bytes and the end of block
constexpr int kDistanceCodes = 2;     // never used, sent as a complete code of one bit
constexpr int kLengthSymbols = 19;    // of the code that codes the code lengths
constexpr int kMaxCodeBits = 15;
constexpr int kMaxLengthCodeBits = 7;
constexpr uint8_t kLengthOrder[kLengthSymbols] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
constexpr size_t kMaxAdlerPiece = size_t{1} << 30;

// Bits go out from the least significant end, as deflate packs them, through a buffer
// into the sink.
class BitWriter {
 public:
  explicit BitWriter(DeflateSink& sink) : sink_(sink) {}

  // `count` at most 32.
  void Put(uint32_t bits, int count) {
    pending_ |= uint64_t{bits} << count_;
    count_ += count;
    if (count_ >= 32) Store();
  }

  // Two codes of at most 15 bits each.
  void PutPair(uint32_t first, int firstCount, uint32_t second, int secondCount) {
    pending_ |= (uint64_t{first} | uint64_t{second} << firstCount) << count_;
    count_ += firstCount + secondCount;
    if (count_ >= 32) Store();
  }

  void AlignToByte() {
    while (count_ > 0) {
      buffer_[filled_++] = static_cast<uint8_t>(pending_);
      pending_ >>= 8;
      count_ = std::max(count_ - 8, 0);
    }
    if (filled_ + 8 > buffer_.size()) Drain();
  }

  // Everything written goes to the sink, and the stream ends there.
  void Finish() {
    AlignToByte();
    Drain();
    sink_.End(used_);
  }

 private:
  void Store() {
    for (int i = 0; i < 4; ++i) buffer_[filled_ + i] = static_cast<uint8_t>(pending_ >> (8 * i));
    filled_ += 4;
    pending_ >>= 32;
    count_ -= 32;
    if (filled_ + 8 > buffer_.size()) Drain();
  }

  void Drain() {
    const uint8_t* bytes = buffer_.data();
    while (filled_ > 0) {
      if (used_ == room_.size()) {
        room_ = sink_.Room(used_);
        used_ = 0;
      }
      const size_t count = std::min(room_.size() - used_, filled_);
      std::memcpy(room_.data() + used_, bytes, count);
      used_ += count;
      bytes += count;
      filled_ -= count;
    }
  }

  DeflateSink& sink_;
  std::span<uint8_t> room_;
  size_t used_ = 0;
  std::array<uint8_t, 1 << 16> buffer_;
  size_t filled_ = 0;
  uint64_t pending_ = 0;
  int count_ = 0;
};

// Huffman code lengths of at most `maxBits` for the symbols' counts; symbols never
// counted get none, except that at least two symbols always get a code, so that every
// code is complete.
void FitLengths(const uint32_t* counts, int symbols, int maxBits, uint8_t* lengths) {
  struct Leaf {
    uint32_t count;
    int symbol;
  };
  std::array<Leaf, kLiteralSymbols> leaves;
  int n = 0;
  for (int s = 0; s < symbols; ++s) {
    if (counts[s] > 0) leaves[n++] = {counts[s], s};
  }
  for (int s = 0; n < 2 && s < symbols; ++s) {
    if (counts[s] == 0) leaves[n++] = {0, s};
  }
  std::sort(leaves.begin(), leaves.begin() + n,
            [](const Leaf& a, const Leaf& b) { return a.count != b.count ? a.count < b.count : a.symbol < b.symbol; });

  // Huffman's merging with two queues: the leaves in order of count, and the merged
  // nodes, which arise in order of weight.
  std::array<uint64_t, 2 * kLiteralSymbols> weight;
  std::array<int, 2 * kLiteralSymbols> parent;
  for (int i = 0; i < n; ++i) weight[i] = leaves[i].count;
  int nextLeaf = 0;
  int nextNode = n;
  int nodes = n;
  const auto take = [&] {
    if (nextLeaf < n && (nextNode == nodes || weight[nextLeaf] <= weight[nextNode])) return nextLeaf++;
    return nextNode++;
  };
  for (int merge = 0; merge < n - 1; ++merge) {
    const int a = take();
    const int b = take();
    weight[nodes] = weight[a] + weight[b];
    parent[a] = parent[b] = nodes++;
  }
  // Depths from the root down; a node's parent always comes after it.
  std::array<int, 2 * kLiteralSymbols> depth;
  depth[nodes - 1] = 0;
  std::array<int, 2 * kLiteralSymbols> perLength{};
  for (int i = nodes - 2; i >= 0; --i) {
    depth[i] = depth[parent[i]] + 1;
    if (i < n) ++perLength[std::min(depth[i], maxBits + 1)];
  }

  // Lengths beyond the limit are cut to it, and the code made complete again by
  // lengthening the shortest codes that can give room (Kraft's sum back to one).
  perLength[maxBits] += perLength[maxBits + 1];
  uint32_t kraft = 0;
  for (int length = 1; length <= maxBits; ++length) kraft += static_cast<uint32_t>(perLength[length]) << (maxBits - length);
  for (; kraft > (1u << maxBits); --kraft) {
    --perLength[maxBits];
    for (int length = maxBits - 1; length > 0; --length) {
      if (perLength[length] > 0) {
        --perLength[length];
        perLength[length + 1] += 2;
        break;
      }
    }
  }
  std::fill(lengths, lengths + symbols, 0);
  int leaf = 0;
  for (int length = maxBits; length >= 1; --length) {
    for (int i = 0; i < perLength[length]; ++i) lengths[leaves[leaf++].symbol] = static_cast<uint8_t>(length);
  }
}

// Canonical codes for the lengths, bit-reversed for deflate's order.
void AssignCodes(const uint8_t* lengths, int symbols, uint16_t* codes) {
  std::array<uint32_t, kMaxCodeBits + 1> perLength{};
  for (int s = 0; s < symbols; ++s) ++perLength[lengths[s]];
  perLength[0] = 0;
  std::array<uint32_t, kMaxCodeBits + 1> next{};
  uint32_t code = 0;
  for (int length = 1; length <= kMaxCodeBits; ++length) {
    code = (code + perLength[length - 1]) << 1;
    next[length] = code;
  }
  for (int s = 0; s < symbols; ++s) {
    const int length = lengths[s];
    if (length == 0) continue;
    uint32_t value = next[length]++;
    uint32_t reversed = 0;
    for (int bit = 0; bit < length; ++bit, value >>= 1) reversed = reversed << 1 | (value & 1);
    codes[s] = static_cast<uint16_t>(reversed);
  }
}

// The code lengths of a block as deflate sends them: lengths, repeats of the previous
// length (16, 3 to 6 times) and runs of zeros (17, 3 to 10; 18, 11 to 138).
struct LengthCode {
  uint8_t symbol;
  uint8_t extra;
};

int RunLengths(const uint8_t* lengths, int count, LengthCode* out) {
  int written = 0;
  for (int i = 0; i < count;) {
    const uint8_t length = lengths[i];
    int run = 1;
    while (i + run < count && lengths[i + run] == length) ++run;
    i += run;
    if (length == 0) {
      for (; run >= 11; run -= std::min(run, 138)) out[written++] = {18, static_cast<uint8_t>(std::min(run, 138) - 11)};
      if (run >= 3) {
        out[written++] = {17, static_cast<uint8_t>(run - 3)};
        run = 0;
      }
    } else {
      out[written++] = {length, 0};
      for (--run; run >= 3; run -= std::min(run, 6)) out[written++] = {16, static_cast<uint8_t>(std::min(run, 6) - 3)};
    }
    for (; run > 0; --run) out[written++] = {length, 0};
  }
  return written;
}

void WriteBlock(std::span<const uint8_t> block, bool last, BitWriter& out) {
  std::array<uint32_t, kLiteralSymbols> counts{};
  for (const uint8_t byte : block) ++counts[byte];
  counts[kEndOfBlock] = 1;
  std::array<uint8_t, kLiteralSymbols + kDistanceCodes> lengths;
  FitLengths(counts.data(), kLiteralSymbols, kMaxCodeBits, lengths.data());
  lengths[kLiteralSymbols] = lengths[kLiteralSymbols + 1] = 1;
  std::array<uint16_t, kLiteralSymbols> codes{};
  AssignCodes(lengths.data(), kLiteralSymbols, codes.data());

  std::array<LengthCode, kLiteralSymbols + kDistanceCodes> runs;
  const int runCount = RunLengths(lengths.data(), static_cast<int>(lengths.size()), runs.data());
  std::array<uint32_t, kLengthSymbols> lengthCounts{};
  for (int i = 0; i < runCount; ++i) ++lengthCounts[runs[i].symbol];
  std::array<uint8_t, kLengthSymbols> lengthLengths;
  FitLengths(lengthCounts.data(), kLengthSymbols, kMaxLengthCodeBits, lengthLengths.data());
  std::array<uint16_t, kLengthSymbols> lengthCodes{};
  AssignCodes(lengthLengths.data(), kLengthSymbols, lengthCodes.data());
  int sentLengths = kLengthSymbols;
  while (sentLengths > 4 && lengthLengths[kLengthOrder[sentLengths - 1]] == 0) --sentLengths;

  out.Put(last ? 1 : 0, 1);
  out.Put(2, 2);  // dynamic Huffman codes
  out.Put(kLiteralSymbols - 257, 5);
  out.Put(kDistanceCodes - 1, 5);
  out.Put(static_cast<uint32_t>(sentLengths - 4), 4);
  for (int i = 0; i < sentLengths; ++i) out.Put(lengthLengths[kLengthOrder[i]], 3);
  constexpr int kExtraBits[3] = {2, 3, 7};
  for (int i = 0; i < runCount; ++i) {
    const LengthCode run = runs[i];
    out.Put(lengthCodes[run.symbol], lengthLengths[run.symbol]);
    if (run.symbol >= 16) out.Put(run.extra, kExtraBits[run.symbol - 16]);
  }

  size_t at = 0;
  for (; at + 1 < block.size(); at += 2) {
    const uint8_t a = block[at];
    const uint8_t b = block[at + 1];
    out.PutPair(codes[a], lengths[a], codes[b], lengths[b]);
  }
  if (at < block.size()) out.Put(codes[block[at]], lengths[block[at]]);
  out.Put(codes[kEndOfBlock], lengths[kEndOfBlock]);
}

}  // namespace

struct LiteralDeflater::Coder {
  explicit Coder(DeflateSink& sink) : out(sink) { block.reserve(kBlockBytes); }
  BitWriter out;
  std::vector<uint8_t> block;
  uLong adler = adler32(0, nullptr, 0);
};

LiteralDeflater::LiteralDeflater(DeflateSink& sink) : coder_(std::make_unique<Coder>(sink)) {
  coder_->out.Put(0x78, 8);  // deflate with a 32 KB window
  coder_->out.Put(0x01, 8);  // no dictionary, the fastest kind of coding; a multiple of 31
}

LiteralDeflater::~LiteralDeflater() = default;

void LiteralDeflater::Write(std::span<const uint8_t> input) {
  for (size_t piece = 0; piece < input.size(); piece += kMaxAdlerPiece) {
    const size_t count = std::min(kMaxAdlerPiece, input.size() - piece);
    coder_->adler = adler32(coder_->adler, input.data() + piece, static_cast<uInt>(count));
  }
  std::vector<uint8_t>& block = coder_->block;
  while (!input.empty()) {
    // A full block is coded only once more input shows that it is not the last.
    if (block.size() == kBlockBytes) {
      WriteBlock(block, false, coder_->out);
      block.clear();
    }
    const size_t count = std::min(kBlockBytes - block.size(), input.size());
    block.insert(block.end(), input.begin(), input.begin() + static_cast<ptrdiff_t>(count));
    input = input.subspan(count);
  }
}

void LiteralDeflater::Finish() {
  WriteBlock(coder_->block, true, coder_->out);
  coder_->out.AlignToByte();
  for (int shift = 24; shift >= 0; shift -= 8) coder_->out.Put(static_cast<uint32_t>(coder_->adler >> shift) & 0xFF, 8);
  coder_->out.Finish();
}

void DeflateLiterals(std::span<const uint8_t> input, DeflateSink& sink) {
  LiteralDeflater deflater(sink);
  deflater.Write(input);
  deflater.Finish();
}

}  // namespace codecs

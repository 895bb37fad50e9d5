#include "imaging/formats/gif/GifLzw.h"

#include <algorithm>
#include <array>
#include <bit>

namespace codecs {
namespace {

constexpr int kMaxCodeBits = 12;
constexpr uint32_t kTableSize = 1u << kMaxCodeBits;

class CodeReader {
 public:
  explicit CodeReader(std::span<const uint8_t> data) : data_(data) {}
  // False when the data holds fewer than `bits` more bits.
  bool Read(int bits, uint32_t& code) {
    while (count_ < bits) {
      if (position_ >= data_.size()) return false;
      buffer_ |= static_cast<uint32_t>(data_[position_++]) << count_;
      count_ += 8;
    }
    code = buffer_ & ((1u << bits) - 1);
    buffer_ >>= bits;
    count_ -= bits;
    return true;
  }

 private:
  std::span<const uint8_t> data_;
  size_t position_ = 0;
  uint32_t buffer_ = 0;
  int count_ = 0;
};

class CodeWriter {
 public:
  explicit CodeWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Write(uint32_t code, int bits) {
    buffer_ |= code << count_;
    count_ += bits;
    while (count_ >= 8) {
      out_.push_back(static_cast<uint8_t>(buffer_));
      buffer_ >>= 8;
      count_ -= 8;
    }
  }
  void Flush() {
    if (count_ > 0) out_.push_back(static_cast<uint8_t>(buffer_));
    buffer_ = 0;
    count_ = 0;
  }

 private:
  std::vector<uint8_t>& out_;
  uint32_t buffer_ = 0;
  int count_ = 0;
};

// Maps (prefix code, next index) to the code of that string; open addressing, rebuilt
// from empty at every clear code. Sized for the strings the input can make (at most one
// per index, and never more than the 4096 codes), so that small images such as GIF
// tiles clear little.
class StringTable {
 public:
  explicit StringTable(size_t strings) {
    size_t slots = 16;
    while (slots < 2 * std::min<size_t>(strings, kTableSize)) slots *= 2;
    keys_.resize(slots);
    codes_.resize(slots);
    mask_ = static_cast<uint32_t>(slots - 1);
    shift_ = 32 - std::countr_zero(static_cast<uint32_t>(slots));
    Clear();
  }
  void Clear() { std::fill(keys_.begin(), keys_.end(), kEmpty); }
  int Find(uint32_t prefix, uint8_t index) const {
    const uint32_t key = (prefix << 8) | index;
    for (uint32_t slot = Hash(key);; slot = (slot + 1) & mask_) {
      if (keys_[slot] == kEmpty) return -1;
      if (keys_[slot] == key) return codes_[slot];
    }
  }
  void Add(uint32_t prefix, uint8_t index, uint16_t code) {
    const uint32_t key = (prefix << 8) | index;
    uint32_t slot = Hash(key);
    while (keys_[slot] != kEmpty) slot = (slot + 1) & mask_;
    keys_[slot] = key;
    codes_[slot] = code;
  }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFF;
  uint32_t Hash(uint32_t key) const { return (key * 2654435761u) >> shift_; }

  std::vector<uint32_t> keys_;  // twice as many slots as strings: probes stay short
  std::vector<uint16_t> codes_;
  uint32_t mask_ = 0;
  int shift_ = 0;
};

}  // namespace

LzwResult DecodeGifLzw(std::span<const uint8_t> data, int minimumCodeSize, std::span<uint8_t> pixels) {
  std::fill(pixels.begin(), pixels.end(), uint8_t{0});
  const uint32_t clearCode = 1u << minimumCodeSize;
  const uint32_t endCode = clearCode + 1;
  // Entries are written before they are read (codes below nextCode), so the tables
  // start uninitialised: images as small as GIF tiles decode without clearing 20 KiB.
  std::array<uint16_t, kTableSize> prefix;
  std::array<uint8_t, kTableSize> suffix;
  std::array<uint8_t, kTableSize> firstIndex;
  std::array<uint8_t, kTableSize + 1> stack;
  // Code sizes above 8 give literal codes beyond a byte; like other readers we keep
  // their low byte as the index.
  for (uint32_t i = 0; i < clearCode; ++i) {
    suffix[i] = static_cast<uint8_t>(i);
    firstIndex[i] = static_cast<uint8_t>(i);
  }

  CodeReader reader(data);
  int codeBits = minimumCodeSize + 1;
  uint32_t nextCode = clearCode + 2;
  int32_t previous = -1;
  size_t written = 0;
  while (written < pixels.size()) {
    uint32_t code = 0;
    if (!reader.Read(codeBits, code)) return LzwResult::kShort;
    if (code == clearCode) {
      codeBits = minimumCodeSize + 1;
      nextCode = clearCode + 2;
      previous = -1;
      continue;
    }
    if (code == endCode) return LzwResult::kShort;
    if (previous < 0) {
      if (code >= clearCode) return LzwResult::kDamaged;
      pixels[written++] = static_cast<uint8_t>(code);
      previous = static_cast<int32_t>(code);
      continue;
    }
    // The string of `code`, or for the code not yet in the table, the previous string
    // followed by its own first index.
    size_t depth = 0;
    uint32_t walk = code;
    if (code >= nextCode) {
      if (code != nextCode || nextCode >= kTableSize) return LzwResult::kDamaged;
      stack[depth++] = firstIndex[previous];
      walk = static_cast<uint32_t>(previous);
    }
    while (walk >= clearCode) {
      stack[depth++] = suffix[walk];
      walk = prefix[walk];
    }
    stack[depth++] = static_cast<uint8_t>(walk);
    const uint8_t first = static_cast<uint8_t>(walk);
    while (depth > 0 && written < pixels.size()) pixels[written++] = stack[--depth];

    if (nextCode < kTableSize) {
      prefix[nextCode] = static_cast<uint16_t>(previous);
      suffix[nextCode] = first;
      firstIndex[nextCode] = firstIndex[previous];
      ++nextCode;
      if (nextCode == (1u << codeBits) && codeBits < kMaxCodeBits) ++codeBits;
    }
    previous = static_cast<int32_t>(code);
  }
  return LzwResult::kComplete;
}

void EncodeGifLzw(std::span<const uint8_t> indices, int minimumCodeSize, std::vector<uint8_t>& out) {
  const uint32_t clearCode = 1u << minimumCodeSize;
  const uint32_t endCode = clearCode + 1;
  const uint32_t literalMask = clearCode - 1;
  StringTable table(indices.size());
  CodeWriter writer(out);
  int codeBits = minimumCodeSize + 1;
  uint32_t nextCode = clearCode + 2;

  writer.Write(clearCode, codeBits);
  if (indices.empty()) {
    writer.Write(endCode, codeBits);
    writer.Flush();
    return;
  }
  uint32_t current = indices[0] & literalMask;
  for (size_t i = 1; i < indices.size(); ++i) {
    const uint8_t index = indices[i] & literalMask;
    const int found = table.Find(current, index);
    if (found >= 0) {
      current = static_cast<uint32_t>(found);
      continue;
    }
    writer.Write(current, codeBits);
    if (nextCode < kTableSize) {
      table.Add(current, index, static_cast<uint16_t>(nextCode++));
      // The decoder adds its entry one code later, so it widens its codes when its own
      // count reaches 2^bits: here, once the count has passed it.
      if (nextCode > (1u << codeBits) && codeBits < kMaxCodeBits) ++codeBits;
    } else {
      writer.Write(clearCode, codeBits);
      table.Clear();
      codeBits = minimumCodeSize + 1;
      nextCode = clearCode + 2;
    }
    current = index;
  }
  writer.Write(current, codeBits);
  // The decoder adds one more entry on reading the last code; the end code follows at
  // the width that entry may bring.
  if (nextCode < kTableSize && nextCode + 1 > (1u << codeBits) && codeBits < kMaxCodeBits) ++codeBits;
  writer.Write(endCode, codeBits);
  writer.Flush();
}

}  // namespace codecs

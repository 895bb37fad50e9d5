/*
 * Output goes to the end of a vector the caller owns, so bytes land in call order after whatever
 * it already held. Integers are split by shifting in two private helpers, which makes the result
 * independent of the machine's byte order.
 */
#pragma once
// Appends little- and big-endian values to an encoder's output.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "imaging/picture/ByteOrder.h"

namespace codecs {

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}

  // Counts from the start of the vector, bytes from before this writer included, so it is the
  // offset PatchU32Le expects.
  size_t Size() const { return out_.size(); }
  void U8(uint8_t value) { out_.push_back(value); }
  void U16Le(uint16_t value) { PutLe(value, 2); }
  void U32Le(uint32_t value) { PutLe(value, 4); }
  void U16Be(uint16_t value) { PutBe(value, 2); }
  void U32Be(uint32_t value) { PutBe(value, 4); }
  void Bytes(std::span<const uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
  void Text(std::string_view text) { out_.insert(out_.end(), text.begin(), text.end()); }
  void Fill(uint8_t value, size_t count) { out_.insert(out_.end(), count, value); }
  // Overwrites four bytes already written, for sizes known only at the end.
  void PatchU32Le(size_t offset, uint32_t value) { imaging::StoreLe32(out_.data() + offset, value); }

 private:
  void PutLe(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  // Counts down so the high byte goes first: 0x1234 with count 2 gives 0x12, 0x34.
  void PutBe(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }

  // Held by reference, so the vector must outlive the writer.
  std::vector<uint8_t>& out_;
};

}  // namespace codecs

#pragma once
// Reading the syntax of AV1 headers: fixed-width fields most significant bit first, and
// the variable-length numbers of the unit headers.
#include <cstddef>
#include <cstdint>

#include "imaging/formats/Codecs.h"

namespace codecs {

// f(n) fields, most significant bit first; reads past the end give zeros and set `failed`.
class Av1BitReader {
 public:
  explicit Av1BitReader(FileBytes bytes) : bytes_(bytes) {}

  uint32_t Bits(uint32_t count) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const size_t byte = position_ / 8;
      if (byte >= bytes_.size()) {
        failed_ = true;
        return 0;
      }
      value = value << 1 | ((bytes_[byte] >> (7 - position_ % 8)) & 1);
      ++position_;
    }
    return value;
  }
  bool Flag() { return Bits(1) != 0; }
  // uvlc(): leading zeros, then as many bits.
  void SkipUvlc() {
    uint32_t zeros = 0;
    while (!failed_ && !Flag()) ++zeros;
    if (zeros < 32) Bits(zeros);
  }
  bool Failed() const { return failed_; }

 private:
  FileBytes bytes_;
  size_t position_ = 0;
  bool failed_ = false;
};

}  // namespace codecs

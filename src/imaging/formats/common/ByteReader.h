#pragma once
// Bounds-checked reading of a file held in memory. Every read past the end yields zeros
// and marks the reader as failed, so a decoder can read a whole header and check once.
#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/picture/ByteOrder.h"

namespace codecs {

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool Failed() const { return failed_; }
  size_t Position() const { return position_; }
  size_t Remaining() const { return bytes_.size() - position_; }
  size_t Size() const { return bytes_.size(); }
  bool AtEnd() const { return position_ == bytes_.size(); }

  // Moves to an absolute position; past the end fails and leaves the position alone.
  bool Seek(size_t position) {
    if (position > bytes_.size()) return Fail();
    position_ = position;
    return true;
  }
  bool Skip(size_t count) {
    if (count > Remaining()) {
      position_ = bytes_.size();
      return Fail();
    }
    position_ += count;
    return true;
  }

  uint8_t U8() {
    if (position_ >= bytes_.size()) {
      Fail();
      return 0;
    }
    return bytes_[position_++];
  }
  // The next byte without consuming it; 0 at the end (not a failure).
  uint8_t Peek() const { return position_ < bytes_.size() ? bytes_[position_] : 0; }

  uint16_t U16Le() { return Read(2, imaging::LoadLe16); }
  uint32_t U32Le() { return Read(4, imaging::LoadLe32); }
  uint16_t U16Be() { return Read(2, imaging::LoadBe16); }
  uint32_t U32Be() { return Read(4, imaging::LoadBe32); }
  int32_t S32Le() { return static_cast<int32_t>(U32Le()); }

  // The next `count` bytes; an empty span (and failure) when fewer remain.
  std::span<const uint8_t> Bytes(size_t count) {
    if (count > Remaining()) {
      position_ = bytes_.size();
      Fail();
      return {};
    }
    const auto result = bytes_.subspan(position_, count);
    position_ += count;
    return result;
  }
  std::span<const uint8_t> Rest() const { return bytes_.subspan(position_); }

 private:
  bool Fail() {
    failed_ = true;
    return false;
  }
  template <class Value>
  Value Read(size_t size, Value (*load)(const uint8_t*)) {
    const auto field = Bytes(size);
    return field.empty() ? Value{0} : load(field.data());
  }

  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
  bool failed_ = false;
};

}  // namespace codecs

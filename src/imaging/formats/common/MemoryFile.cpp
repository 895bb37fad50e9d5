/*
 * One position serves both reads and writes, and a null `written_` marks a file being read. Reads
 * stop short at the end, while writes first extend the vector as far as needed.
 */
#include "imaging/formats/common/MemoryFile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace codecs {

size_t MemoryFile::Read(void* buffer, size_t count) {
  if (position_ >= Size()) return 0;
  const size_t available = static_cast<size_t>(std::min<uint64_t>(count, Size() - position_));
  const uint8_t* data = written_ != nullptr ? written_->data() : source_.data();
  std::memcpy(buffer, data + position_, available);
  position_ += available;
  return available;
}

bool MemoryFile::Write(const void* buffer, size_t count) {
  if (written_ == nullptr) return false;
  const uint64_t end = position_ + count;
  try {
    // Growing comes before the copy and the move, so a refused write leaves the position where it
    // was. Overwriting inside the file never shrinks it.
    if (end > written_->size()) written_->resize(static_cast<size_t>(end));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  if (count > 0) std::memcpy(written_->data() + position_, buffer, count);
  position_ = end;
  return true;
}

bool MemoryFile::Seek(uint64_t position) {
  if (written_ == nullptr && position > source_.size()) return false;
  position_ = position;
  return true;
}

}  // namespace codecs

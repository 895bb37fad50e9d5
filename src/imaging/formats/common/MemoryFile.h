#pragma once
// A file held in memory behind the codec libraries' stream callbacks: the source bytes
// when reading, a vector that grows when writing. Libraries seek back to fill in
// lengths, so a write lands at the current position, not necessarily at the end.
#include <cstddef>
#include <cstdint>

#include "imaging/formats/Codecs.h"

namespace codecs {

class MemoryFile {
 public:
  explicit MemoryFile(FileBytes source) : source_(source) {}
  explicit MemoryFile(OutputBytes& written) : written_(&written) {}

  uint64_t Size() const { return written_ != nullptr ? written_->size() : source_.size(); }
  uint64_t Position() const { return position_; }

  // Copies up to `count` bytes from the position on and moves past them; the number copied.
  size_t Read(void* buffer, size_t count);
  // Writes at the position, growing the file (a gap is filled with zeros); false when the
  // file is being read or cannot grow.
  bool Write(const void* buffer, size_t count);
  // Moves to `position`; a file being read refuses positions past its end.
  bool Seek(uint64_t position);

 private:
  FileBytes source_;
  OutputBytes* written_ = nullptr;
  uint64_t position_ = 0;
};

}  // namespace codecs

#pragma once
// The start of a file, as the signature tests and size probes see it: Load reads this
// much, finds the formats whose signature it carries, and reads the whole file only
// once a reader has claimed it; the memory estimate reads the same to judge a file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/Files.h"

// How much of a file's start the signature tests see.
inline constexpr size_t kFileHeadBytes = 64 * 1024;

class FileHead {
 public:
  // Reads `into.size()` bytes from `offset` of the file; false when it cannot.
  using ReadAt = std::function<bool(uint64_t offset, std::span<uint8_t> into)>;

  // A file held whole in memory.
  FileHead(std::span<const uint8_t> file)  // NOLINT: implicit, so readers test what they hold
      : bytes_(file.first(std::min(file.size(), kFileHeadBytes))),
        size_(file.size()),
        readAt_([file](uint64_t offset, std::span<uint8_t> into) {
          if (offset > file.size() || into.size() > file.size() - offset) return false;
          std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
          return true;
        }) {}
  FileHead(const std::vector<uint8_t>& file) : FileHead(std::span<const uint8_t>(file)) {}  // NOLINT: as above
  // The first bytes of a file of `size` bytes (at most kFileHeadBytes; all of it when
  // shorter), and how to read further.
  FileHead(std::span<const uint8_t> head, uint64_t size, ReadAt readAt)
      : bytes_(head.first(std::min(head.size(), kFileHeadBytes))), size_(size), readAt_(std::move(readAt)) {}

  std::span<const uint8_t> Bytes() const { return bytes_; }
  uint64_t FileSize() const { return size_; }
  // `count` bytes from `offset`, from the head when it holds them, else from the file
  // (a header some formats keep behind their data); false when the file ends first.
  bool Read(uint64_t offset, size_t count, std::vector<uint8_t>& out) const {
    out.clear();
    if (offset > size_ || count > size_ - offset) return false;
    if (offset + count <= bytes_.size()) {
      out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes_.begin() + static_cast<std::ptrdiff_t>(offset + count));
      return true;
    }
    out.resize(count);
    if (readAt_ && readAt_(offset, out)) return true;
    out.clear();
    return false;
  }

 private:
  std::span<const uint8_t> bytes_;
  uint64_t size_ = 0;
  ReadAt readAt_;
};

// Reads the head of an open file into `bytes` and answers the FileHead over them, which
// reads further from `file`; nothing when the file has no size (a pipe, a device) or
// cannot be read.
std::optional<FileHead> ReadFileHead(platform::ReadableFile& file, std::vector<uint8_t>& bytes);

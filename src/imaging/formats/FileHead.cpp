/*
 * Reads a file's opening bytes and pairs them with a callback for later reads.
 */
#include "imaging/formats/FileHead.h"

std::optional<FileHead> ReadFileHead(platform::ReadableFile& file, std::vector<uint8_t>& bytes) {
  if (file.Size() < 0) return std::nullopt;
  const uint64_t size = static_cast<uint64_t>(file.Size());
  bytes.resize(static_cast<size_t>(std::min<uint64_t>(size, kFileHeadBytes)));
  if (!file.ReadAt(0, bytes)) return std::nullopt;
  // The result refers to `bytes` and `file`, so both must outlive it.
  return FileHead(bytes, size, [&file](uint64_t offset, std::span<uint8_t> into) { return file.ReadAt(offset, into); });
}

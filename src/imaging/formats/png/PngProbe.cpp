// The size a PNG file's header chunk states, and the frames an animated PNG claims.
#include <algorithm>
#include <cstring>

#include "imaging/formats/Codecs.h"
#include "imaging/picture/ByteOrder.h"
#include "imaging/formats/common/ProbedSize.h"

namespace codecs {

bool ProbePngSize(const FileHead& head, uint32_t& width, uint32_t& height) {
  ByteReader reader(head.Bytes());
  reader.Seek(16);  // signature, then the IHDR chunk's length and type
  const int64_t w = reader.U32Be();
  return ProbedSize(reader, w, reader.U32Be(), width, height);
}

// The frames an animation control chunk (acTL) before the image data claims; the
// decoder holds a claim to the pixel limits.
uint64_t ProbePngFrames(const FileHead& file, size_t& walked) {
  const std::span<const uint8_t> head = file.Bytes();
  walked = 0;
  for (size_t offset = 8; offset + 12 <= head.size();) {
    const uint32_t length = imaging::LoadBe32(head.data() + offset);
    const uint8_t* type = head.data() + offset + 4;
    if (std::memcmp(type, "IDAT", 4) == 0) break;
    if (std::memcmp(type, "acTL", 4) == 0 && length >= 4 && offset + 12 <= head.size() - 4) {
      return std::max<uint64_t>(imaging::LoadBe32(head.data() + offset + 8), 1);
    }
    offset += 12 + size_t{length};
  }
  return 1;
}

}  // namespace codecs

// The size of a GIF file's logical screen, which its first frame is drawn on.
#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/ProbedSize.h"

namespace codecs {

bool ProbeGifSize(const FileHead& head, uint32_t& width, uint32_t& height) {
  ByteReader reader(head.Bytes());
  reader.Seek(6);
  const int64_t w = reader.U16Le();
  return ProbedSize(reader, w, reader.U16Le(), width, height);
}

}  // namespace codecs

// The size a PNG file's header chunk states.
#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/ProbedSize.h"

namespace codecs {

bool ProbePngSize(const FileHead& head, uint32_t& width, uint32_t& height) {
  ByteReader reader(head.Bytes());
  reader.Seek(16);  // signature, then the IHDR chunk's length and type
  const int64_t w = reader.U32Be();
  return ProbedSize(reader, w, reader.U32Be(), width, height);
}

}  // namespace codecs

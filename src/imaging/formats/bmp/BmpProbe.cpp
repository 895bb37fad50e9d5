// The size a BMP file's information header states.
#include <cstdlib>

#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/ProbedSize.h"

namespace codecs {

bool ProbeBmpSize(const FileHead& head, uint32_t& width, uint32_t& height) {
  ByteReader reader(head.Bytes());
  reader.Seek(14);
  const uint32_t headerSize = reader.U32Le();
  if (headerSize == 12) {  // the OS/2 header has 16-bit sides
    const int64_t w = reader.U16Le();
    return ProbedSize(reader, w, reader.U16Le(), width, height);
  }
  const int64_t w = static_cast<int32_t>(reader.U32Le());
  const int64_t h = static_cast<int32_t>(reader.U32Le());
  return ProbedSize(reader, w, std::llabs(h), width, height);  // rows stored top-down have a negative height
}

}  // namespace codecs

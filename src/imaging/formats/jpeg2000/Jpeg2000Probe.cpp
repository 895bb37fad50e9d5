// The size a JP2 file's image header box or a code stream's size header states.
#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/IsoBoxes.h"
#include "imaging/formats/common/ProbedSize.h"

namespace codecs {

// The image header box that opens the JP2 header box; the code stream may lie far beyond
// the first bytes, behind boxes of any length.
bool ProbeJp2Size(const FileHead& head, uint32_t& width, uint32_t& height) {
  constexpr uint32_t kHeaderBox = 0x6A703268;       // "jp2h"
  constexpr uint32_t kImageHeaderBox = 0x69686472;  // "ihdr"
  ByteReader reader(head.Bytes());
  const size_t end = EnterBox(reader, head.Bytes().size(), kHeaderBox);
  uint32_t type = 0;
  size_t boxEnd = 0;
  if (!NextBox(reader, end, type, boxEnd) || type != kImageHeaderBox) return false;
  const int64_t h = reader.U32Be();
  return ProbedSize(reader, reader.U32Be(), h, width, height);
}

// The size header right after the start of the code stream: the canvas less its offset.
bool ProbeJpcSize(const FileHead& head, uint32_t& width, uint32_t& height) {
  ByteReader reader(head.Bytes());
  reader.Seek(8);  // start of code stream, size header marker, its length and capabilities
  const int64_t right = reader.U32Be();
  const int64_t bottom = reader.U32Be();
  const int64_t left = reader.U32Be();
  const int64_t top = reader.U32Be();
  return ProbedSize(reader, right - left, bottom - top, width, height);
}

}  // namespace codecs

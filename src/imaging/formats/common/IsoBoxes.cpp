/*
 * Each box header is checked against the end of the enclosing range, and a search hops from box
 * end to box end without reading the contents it passes.
 */
#include "imaging/formats/common/IsoBoxes.h"

namespace codecs {

bool NextBox(ByteReader& reader, size_t end, uint32_t& type, size_t& boxEnd) {
  const size_t start = reader.Position();
  if (reader.Failed() || start + 8 > end) return false;
  uint64_t length = reader.U32Be();
  type = reader.U32Be();
  if (length == 1) length = (uint64_t{reader.U32Be()} << 32) | reader.U32Be();
  if (length == 0) length = end - start;  // the last box runs to the end
  // The length counts the header too, so one below the bytes just read is refused; otherwise
  // EnterBox could seek backwards and never finish.
  if (reader.Failed() || length < reader.Position() - start || length > end - start) return false;
  boxEnd = start + static_cast<size_t>(length);
  return true;
}

size_t EnterBox(ByteReader& reader, size_t end, uint32_t wanted) {
  uint32_t type = 0;
  size_t boxEnd = 0;
  while (NextBox(reader, end, type, boxEnd)) {
    if (type == wanted) return boxEnd;
    reader.Seek(boxEnd);
  }
  return 0;
}

}  // namespace codecs

/*
 * Recognises EMF and WMF data by a few fixed header fields, each test checking the size before it
 * reads.
 */
#include "imaging/formats/metafile/MetafileLayout.h"

#include "imaging/formats/common/ByteReader.h"

namespace codecs {
namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kWmfHeaderSize = 18;
constexpr uint32_t kEmfHeaderRecord = 1;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr size_t kEmfSignatureOffset = 40;
constexpr size_t kMinEmfHeaderSize = 88;  // the oldest header form

}  // namespace

bool IsEnhancedMetafile(FileBytes file) {
  ByteReader in(file);
  // 88 bytes also cover the signature read below at bytes 40 to 43.
  if (file.size() < kMinEmfHeaderSize || in.U32Le() != kEmfHeaderRecord) return false;
  in.Seek(kEmfSignatureOffset);
  return in.U32Le() == kEmfSignature;
}

bool HasPlaceableHeader(FileBytes file) {
  // At least 22 + 18 = 40 bytes, so a caller can skip the placeable header and still have a whole
  // WMF header.
  return file.size() >= kPlaceableHeaderSize + kWmfHeaderSize && ByteReader(file).U32Le() == kPlaceableKey;
}

bool IsWindowsMetafile(FileBytes records) {
  if (records.size() < kWmfHeaderSize) return false;
  ByteReader in(records);
  const uint16_t type = in.U16Le();
  const uint16_t headerWords = in.U16Le();
  const uint16_t version = in.U16Le();
  return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

bool IsMetafile(const FileHead& head) {
  const FileBytes file = head.Bytes();
  if (IsEnhancedMetafile(file)) return true;
  // A placeable file under 40 bytes is tested unskipped and fails, as its key starts with the word
  // 0xCDD7, not type 1 or 2.
  return IsWindowsMetafile(HasPlaceableHeader(file) ? file.subspan(kPlaceableHeaderSize) : file);
}

}  // namespace codecs

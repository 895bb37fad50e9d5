#include "imaging/formats/heif/Av1Frames.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "imaging/formats/heif/Av1Bits.h"

namespace codecs {
namespace {

constexpr uint32_t kSequenceHeaderUnit = 1;
constexpr uint32_t kFrameHeaderUnit = 3;
constexpr uint32_t kFrameUnit = 6;
constexpr uint32_t kRedundantFrameHeaderUnit = 7;
constexpr uint32_t kKeyFrame = 0;
constexpr uint32_t kIntraOnlyFrame = 2;
constexpr uint32_t kSwitchFrame = 3;
constexpr uint32_t kAllFrames = 0xFF;
constexpr uint32_t kReferenceFrames = 8;
// More than the fields of any sequence header or frame header up to the frame size hold
// (32 operating points with their delays and removal times at most).
constexpr size_t kHeaderBytes = 512;

// The bytes of an item spread over its extents, read by position without joining them.
class Pieces {
 public:
  explicit Pieces(std::span<const FileBytes> pieces) {
    for (const FileBytes& piece : pieces) {
      if (piece.empty()) continue;
      pieces_.push_back(piece);
      starts_.push_back(size_);
      size_ += piece.size();
    }
  }
  size_t Size() const { return size_; }
  uint8_t At(size_t position) const {
    const size_t index = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), position) - starts_.begin()) - 1;
    return pieces_[index][position - starts_[index]];
  }
  // Up to `count` bytes from `position`.
  void Copy(size_t position, size_t count, std::vector<uint8_t>& out) const {
    out.clear();
    for (size_t i = position; i < size_ && out.size() < count; ++i) out.push_back(At(i));
  }

 private:
  std::vector<FileBytes> pieces_;
  std::vector<size_t> starts_;
  size_t size_ = 0;
};

// leb128(): seven bits a byte, least significant group first, at most eight bytes.
bool ReadLeb128(const Pieces& bytes, size_t& position, uint64_t& value) {
  value = 0;
  for (int i = 0; i < 8; ++i) {
    if (position >= bytes.Size()) return false;
    const uint8_t byte = bytes.At(position++);
    value |= uint64_t{byte & 0x7Fu} << (7 * i);
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

// The size of the frame an uncompressed frame header allocates, read with `sequence` as
// far as the frame size; nothing for a frame header that shows a frame decoded before.
// An inter frame may take its size from a reference frame: it counts at the largest size
// the header could write, as does a header that ends too soon.
std::optional<PixelSize> FrameSize(FileBytes payload, const Av1SequenceHeader& sequence, uint32_t temporalId,
                                   uint32_t spatialId) {
  Av1BitReader bits(payload);
  uint32_t frameType = kKeyFrame;
  bool showFrame = true;
  bool errorResilient = true;
  if (!sequence.reducedStillPicture) {
    if (bits.Flag()) return std::nullopt;  // show_existing_frame
    frameType = bits.Bits(2);
    showFrame = bits.Flag();
    if (showFrame && sequence.decoderModelInfo && !sequence.equalPictureInterval) {
      bits.Bits(sequence.framePresentationTimeBits);  // temporal_point_info
    }
    if (!showFrame) bits.Bits(1);  // showable_frame
    errorResilient = frameType == kSwitchFrame || (frameType == kKeyFrame && showFrame) || bits.Flag();
  }
  const bool intra = frameType == kKeyFrame || frameType == kIntraOnlyFrame;
  bits.Bits(1);  // disable_cdf_update
  const bool screenContentTools = sequence.screenContentTools == Av1SequenceHeader::kChosenPerFrame
                                      ? bits.Flag()
                                      : sequence.screenContentTools != 0;
  if (screenContentTools && sequence.integerMv == Av1SequenceHeader::kChosenPerFrame) bits.Bits(1);  // force_integer_mv
  if (sequence.frameIdNumbers) bits.Bits(sequence.frameIdBits);  // current_frame_id
  bool sizeOverride = frameType == kSwitchFrame;
  if (!sizeOverride && !sequence.reducedStillPicture) sizeOverride = bits.Flag();
  bits.Bits(sequence.orderHintBits);  // order_hint
  if (!intra && !errorResilient) bits.Bits(3);  // primary_ref_frame
  if (sequence.decoderModelInfo && bits.Flag()) {  // buffer_removal_time_present_flag
    for (size_t point = 0; point < sequence.operatingPointIdc.size(); ++point) {
      if (!sequence.decoderModelForPoint[point]) continue;
      const uint32_t idc = sequence.operatingPointIdc[point];
      if (idc == 0 || (((idc >> temporalId) & 1) != 0 && ((idc >> (spatialId + 8)) & 1) != 0)) {
        bits.Bits(sequence.bufferRemovalTimeBits);
      }
    }
  }
  const uint32_t refresh = frameType == kSwitchFrame || (frameType == kKeyFrame && showFrame) ? kAllFrames : bits.Bits(8);
  if ((!intra || refresh != kAllFrames) && errorResilient && sequence.orderHintBits > 0) {
    bits.Bits(kReferenceFrames * sequence.orderHintBits);  // ref_order_hint
  }
  if (!intra) return sequence.LargestWritable();
  PixelSize size = sequence.largestFrame;
  if (sizeOverride) {
    size.width = bits.Bits(sequence.frameWidthBits) + 1;
    size.height = bits.Bits(sequence.frameHeightBits) + 1;
  }
  if (bits.Failed()) return sequence.LargestWritable();
  return size;
}

void KeepLarger(PixelSize& largest, const PixelSize& size) {
  if (size.Pixels() > largest.Pixels()) largest = size;
}

// Calls visit(type, temporalId, spatialId, payload) for each unit, with the first
// kHeaderBytes of the payload of sequence and frame headers (none of others).
template <class Visit>
void ForEachUnit(const Pieces& obus, Visit visit) {
  std::vector<uint8_t> payload;
  size_t position = 0;
  while (position < obus.Size()) {
    const uint8_t header = obus.At(position++);
    const uint32_t type = (header >> 3) & 15;
    uint32_t temporalId = 0;
    uint32_t spatialId = 0;
    if ((header & 4) != 0) {  // extension header
      if (position >= obus.Size()) break;
      const uint8_t extension = obus.At(position++);
      temporalId = extension >> 5;
      spatialId = (extension >> 3) & 3;
    }
    uint64_t length = obus.Size() - position;
    if ((header & 2) != 0 && !ReadLeb128(obus, position, length)) break;
    if (length > obus.Size() - position) break;
    const bool wanted = type == kSequenceHeaderUnit || type == kFrameHeaderUnit || type == kFrameUnit ||
                        type == kRedundantFrameHeaderUnit;
    payload.clear();
    if (wanted) obus.Copy(position, static_cast<size_t>(std::min<uint64_t>(length, kHeaderBytes)), payload);
    visit(type, temporalId, spatialId, FileBytes(payload));
    position += static_cast<size_t>(length);
  }
}

}  // namespace

std::vector<Av1SequenceHeader> Av1SequenceHeadersIn(FileBytes obus) {
  std::vector<Av1SequenceHeader> sequences;
  const FileBytes pieces[] = {obus};
  ForEachUnit(Pieces(pieces), [&](uint32_t type, uint32_t, uint32_t, FileBytes payload) {
    Av1SequenceHeader sequence;
    if (type == kSequenceHeaderUnit && ReadAv1SequenceHeader(payload, sequence)) sequences.push_back(sequence);
  });
  return sequences;
}

PixelSize LargestCodedAv1Frame(std::span<const FileBytes> pieces, std::span<const Av1SequenceHeader> configured) {
  std::optional<Av1SequenceHeader> inItem;
  PixelSize largest;
  ForEachUnit(Pieces(pieces), [&](uint32_t type, uint32_t temporalId, uint32_t spatialId, FileBytes payload) {
    if (type == kSequenceHeaderUnit) {
      Av1SequenceHeader sequence;
      if (ReadAv1SequenceHeader(payload, sequence)) {
        inItem = sequence;
      } else {
        inItem.reset();
      }
      return;
    }
    if (type != kFrameHeaderUnit && type != kFrameUnit && type != kRedundantFrameHeaderUnit) return;
    const std::span<const Av1SequenceHeader> sequences =
        inItem ? std::span<const Av1SequenceHeader>(&*inItem, 1) : configured;
    for (const Av1SequenceHeader& sequence : sequences) {
      const std::optional<PixelSize> size = FrameSize(payload, sequence, temporalId, spatialId);
      if (size) KeepLarger(largest, *size);
    }
  });
  return largest;
}

}  // namespace codecs

#include "imaging/formats/heif/Av1SequenceHeader.h"

#include <algorithm>

namespace codecs {
namespace {

constexpr uint32_t kSequenceHeader = 1;  // obu_type

// Bits most significant first; reads past the end give zeros and set `failed`.
class BitReader {
 public:
  explicit BitReader(FileBytes bytes) : bytes_(bytes) {}

  uint32_t Bits(uint32_t count) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const size_t byte = position_ / 8;
      if (byte >= bytes_.size()) {
        failed_ = true;
        return 0;
      }
      value = value << 1 | ((bytes_[byte] >> (7 - position_ % 8)) & 1);
      ++position_;
    }
    return value;
  }
  bool Flag() { return Bits(1) != 0; }
  // uvlc(): leading zeros, then as many bits.
  void SkipUvlc() {
    uint32_t zeros = 0;
    while (!failed_ && !Flag()) ++zeros;
    if (zeros < 32) Bits(zeros);
  }
  bool Failed() const { return failed_; }

 private:
  FileBytes bytes_;
  size_t position_ = 0;
  bool failed_ = false;
};

// leb128(): seven bits a byte, least significant group first, at most eight bytes.
bool ReadLeb128(FileBytes bytes, size_t& position, uint64_t& value) {
  value = 0;
  for (int i = 0; i < 8; ++i) {
    if (position >= bytes.size()) return false;
    const uint8_t byte = bytes[position++];
    value |= uint64_t{byte & 0x7Fu} << (7 * i);
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

// The largest frame a sequence header lets a frame header state: its max_frame_width and
// max_frame_height when frame headers cannot override the size (a reduced still picture
// header), otherwise the largest sizes its frame_width_bits and frame_height_bits can
// write (a frame header may state any, and dav1d does not hold it to the maximum).
// Follows the syntax up to those fields; false when the payload ends first.
bool LargestFrame(FileBytes payload, PixelSize& size) {
  BitReader bits(payload);
  bits.Bits(3);  // seq_profile
  bits.Bits(1);  // still_picture
  const bool reducedStillPictureHeader = bits.Flag();
  if (reducedStillPictureHeader) {
    bits.Bits(5);  // seq_level_idx[0]
  } else {
    const bool timingInfoPresent = bits.Flag();
    bool decoderModelInfoPresent = false;
    uint32_t bufferDelayLength = 0;
    if (timingInfoPresent) {
      bits.Bits(32);  // num_units_in_display_tick
      bits.Bits(32);  // time_scale
      if (bits.Flag()) bits.SkipUvlc();  // equal_picture_interval, num_ticks_per_picture_minus_1
      decoderModelInfoPresent = bits.Flag();
      if (decoderModelInfoPresent) {
        bufferDelayLength = bits.Bits(5) + 1;
        bits.Bits(32);  // num_units_in_decoding_tick
        bits.Bits(5);   // buffer_removal_time_length_minus_1
        bits.Bits(5);   // frame_presentation_time_length_minus_1
      }
    }
    const bool initialDisplayDelayPresent = bits.Flag();
    const uint32_t operatingPoints = bits.Bits(5) + 1;
    for (uint32_t i = 0; i < operatingPoints && !bits.Failed(); ++i) {
      bits.Bits(12);  // operating_point_idc
      if (bits.Bits(5) > 7) bits.Bits(1);  // seq_level_idx, seq_tier
      if (decoderModelInfoPresent && bits.Flag()) {
        bits.Bits(bufferDelayLength);  // decoder_buffer_delay
        bits.Bits(bufferDelayLength);  // encoder_buffer_delay
        bits.Bits(1);                  // low_delay_mode_flag
      }
      if (initialDisplayDelayPresent && bits.Flag()) bits.Bits(4);  // initial_display_delay_minus_1
    }
  }
  const uint32_t widthBits = bits.Bits(4) + 1;
  const uint32_t heightBits = bits.Bits(4) + 1;
  const uint32_t maxWidth = bits.Bits(widthBits) + 1;
  const uint32_t maxHeight = bits.Bits(heightBits) + 1;
  size.width = reducedStillPictureHeader ? maxWidth : uint32_t{1} << widthBits;
  size.height = reducedStillPictureHeader ? maxHeight : uint32_t{1} << heightBits;
  return !bits.Failed();
}

}  // namespace

PixelSize LargestAv1Frame(FileBytes obus) {
  PixelSize largest;
  size_t position = 0;
  while (position < obus.size()) {
    const uint8_t header = obus[position++];
    const uint32_t type = (header >> 3) & 15;
    if ((header & 4) != 0) ++position;  // extension header
    uint64_t length = obus.size() - std::min(position, obus.size());
    if ((header & 2) != 0 && !ReadLeb128(obus, position, length)) break;
    if (position > obus.size() || length > obus.size() - position) break;
    PixelSize size;
    if (type == kSequenceHeader && LargestFrame(obus.subspan(position, static_cast<size_t>(length)), size) &&
        size.Pixels() > largest.Pixels()) {
      largest = size;
    }
    position += static_cast<size_t>(length);
  }
  return largest;
}

}  // namespace codecs

#include "imaging/formats/heif/Av1SequenceHeader.h"

#include "imaging/formats/heif/Av1Bits.h"

namespace codecs {
namespace {

// The timing and decoder model information and the operating points, up to the frame
// size fields.
void ReadOperatingPoints(Av1BitReader& bits, Av1SequenceHeader& header) {
  const bool timingInfoPresent = bits.Flag();
  uint32_t bufferDelayLength = 0;
  if (timingInfoPresent) {
    bits.Bits(32);  // num_units_in_display_tick
    bits.Bits(32);  // time_scale
    header.equalPictureInterval = bits.Flag();
    if (header.equalPictureInterval) bits.SkipUvlc();  // num_ticks_per_picture_minus_1
    header.decoderModelInfo = bits.Flag();
    if (header.decoderModelInfo) {
      bufferDelayLength = bits.Bits(5) + 1;
      bits.Bits(32);  // num_units_in_decoding_tick
      header.bufferRemovalTimeBits = bits.Bits(5) + 1;
      header.framePresentationTimeBits = bits.Bits(5) + 1;
    }
  }
  const bool initialDisplayDelayPresent = bits.Flag();
  const uint32_t operatingPoints = bits.Bits(5) + 1;
  for (uint32_t i = 0; i < operatingPoints && !bits.Failed(); ++i) {
    header.operatingPointIdc.push_back(bits.Bits(12));
    if (bits.Bits(5) > 7) bits.Bits(1);  // seq_level_idx, seq_tier
    const bool decoderModel = header.decoderModelInfo && bits.Flag();
    header.decoderModelForPoint.push_back(decoderModel);
    if (decoderModel) {
      bits.Bits(bufferDelayLength);  // decoder_buffer_delay
      bits.Bits(bufferDelayLength);  // encoder_buffer_delay
      bits.Bits(1);                  // low_delay_mode_flag
    }
    if (initialDisplayDelayPresent && bits.Flag()) bits.Bits(4);  // initial_display_delay_minus_1
  }
}

// The tools a full sequence header enables, as far as the screen content, integer motion
// vector and order hint fields frame headers depend on.
void ReadTools(Av1BitReader& bits, Av1SequenceHeader& header) {
  bits.Bits(4);  // interintra compound, masked compound, warped motion, dual filter
  const bool orderHint = bits.Flag();
  if (orderHint) bits.Bits(2);  // jnt_comp, ref_frame_mvs
  header.screenContentTools = bits.Flag() ? Av1SequenceHeader::kChosenPerFrame : bits.Bits(1);
  header.integerMv = Av1SequenceHeader::kChosenPerFrame;
  if (header.screenContentTools > 0 && !bits.Flag()) header.integerMv = bits.Bits(1);
  if (orderHint) header.orderHintBits = bits.Bits(3) + 1;
}

}  // namespace

bool ReadAv1SequenceHeader(FileBytes payload, Av1SequenceHeader& header) {
  header = {};
  Av1BitReader bits(payload);
  bits.Bits(3);  // seq_profile
  bits.Bits(1);  // still_picture
  header.reducedStillPicture = bits.Flag();
  if (header.reducedStillPicture) {
    bits.Bits(5);  // seq_level_idx[0]
    header.operatingPointIdc.push_back(0);
    header.decoderModelForPoint.push_back(false);
  } else {
    ReadOperatingPoints(bits, header);
  }
  header.frameWidthBits = bits.Bits(4) + 1;
  header.frameHeightBits = bits.Bits(4) + 1;
  header.largestFrame.width = bits.Bits(header.frameWidthBits) + 1;
  header.largestFrame.height = bits.Bits(header.frameHeightBits) + 1;
  if (!header.reducedStillPicture) header.frameIdNumbers = bits.Flag();
  if (header.frameIdNumbers) {
    const uint32_t deltaLength = bits.Bits(4) + 2;
    header.frameIdBits = deltaLength + bits.Bits(3) + 1;
  }
  bits.Bits(3);  // 128 x 128 superblocks, filter intra, intra edge filter
  if (header.reducedStillPicture) {
    header.screenContentTools = Av1SequenceHeader::kChosenPerFrame;
    header.integerMv = Av1SequenceHeader::kChosenPerFrame;
  } else {
    ReadTools(bits, header);
  }
  return !bits.Failed();
}

}  // namespace codecs

#pragma once
// What an AV1 sequence header says of the frames that follow it: the fields their frame
// headers are read with, and the frame sizes it allows.
#include <cstdint>
#include <vector>

#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/PixelSize.h"

namespace codecs {

struct Av1SequenceHeader {
  static constexpr uint32_t kChosenPerFrame = 2;  // SELECT_SCREEN_CONTENT_TOOLS, SELECT_INTEGER_MV

  bool reducedStillPicture = false;  // one key frame, of the largest size
  bool decoderModelInfo = false;
  bool equalPictureInterval = false;
  uint32_t bufferRemovalTimeBits = 0;
  uint32_t framePresentationTimeBits = 0;
  std::vector<uint32_t> operatingPointIdc;  // one per operating point
  std::vector<bool> decoderModelForPoint;
  uint32_t frameWidthBits = 0;
  uint32_t frameHeightBits = 0;
  PixelSize largestFrame;  // max_frame_width and max_frame_height
  bool frameIdNumbers = false;
  uint32_t frameIdBits = 0;
  uint32_t screenContentTools = 0;  // 0, 1 or kChosenPerFrame
  uint32_t integerMv = 0;           // 0, 1 or kChosenPerFrame
  uint32_t orderHintBits = 0;

  // The largest size a frame header's size fields can write: a frame header that
  // overrides the frame size may state any up to it, and dav1d allocates that.
  PixelSize LargestWritable() const {
    return {uint32_t{1} << frameWidthBits, uint32_t{1} << frameHeightBits};
  }
};

// Reads a sequence header from its unit's payload, up to the fields frame headers depend
// on; false when the payload ends first.
bool ReadAv1SequenceHeader(FileBytes payload, Av1SequenceHeader& header);

}  // namespace codecs

#include "imaging/formats/PictureSize.h"

#include <algorithm>
#include <cmath>

#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/common/DecodeLimits.h"

namespace {

// The largest picture the reader of `format` accepts from a file of `fileSize` bytes, as
// the side of a square.
uint32_t LargestAcceptedSide(const ImageFormat& format, uint64_t fileSize) {
  const uint64_t bound = format.readerPixelsPerByte;
  uint64_t pixels = codecs::kMaxPixels;
  if (bound != 0 && fileSize < codecs::kMaxPixels / bound) {
    pixels = std::max(fileSize * bound, codecs::kCompressedAllowance);
  }
  return static_cast<uint32_t>(std::ceil(std::sqrt(static_cast<double>(pixels))));
}

}  // namespace

ProbedPicture ProbePicture(const FileHead& head) {
  ProbedPicture probed;
  for (const ImageFormat& format : ImageFormats()) {
    if (format.signature == nullptr || !format.signature(head)) continue;
    probed.type = format.typeCode;
    probed.stated = format.probeSize != nullptr && format.probeSize(head, probed.width, probed.height);
    if (!probed.stated) probed.width = probed.height = LargestAcceptedSide(format, head.FileSize());
    if (format.probeFrames != nullptr) {
      size_t walked = 0;
      probed.frames = format.probeFrames(head, walked);
      const uint64_t headBytes = head.Bytes().size();
      // Frames that the head holds several of go on in the same measure; a first frame
      // that fills the head tells nothing of the rest.
      if (probed.frames > 1 && walked > 0 && head.FileSize() > headBytes) {
        probed.frames = (probed.frames * head.FileSize() + walked - 1) / walked;
      }
      // No reader holds more frames than the pixel limits allow.
      const uint64_t pixels = uint64_t{probed.width} * probed.height;
      if (pixels > 0) probed.frames = std::min(probed.frames, std::max<uint64_t>(codecs::kMaxPixels / pixels, 1));
    }
    break;
  }
  return probed;
}

#include "imaging/formats/PictureSize.h"

#include "imaging/formats/ImageFormats.h"

ProbedPicture ProbePicture(std::span<const uint8_t> head) {
  ProbedPicture probed;
  for (const ImageFormat& format : ImageFormats()) {
    if (format.signature == nullptr || !format.signature(head)) continue;
    probed.type = format.typeCode;
    if (format.probeSize == nullptr || !format.probeSize(head, probed.width, probed.height)) {
      probed.width = probed.height = 0;
    }
    break;
  }
  return probed;
}

#pragma once
// What the caller of Load is going to do with the picture, so that a reader may do less.
#include <cstdint>
#include <functional>

#include "imaging/formats/common/PixelSize.h"

// How a camera raw becomes a picture.
enum class RawDevelop : uint8_t {
  Auto,         // its embedded JPEG preview when the raw is shrunk to a size the preview covers, else Full
  PreviewOnly,  // its embedded JPEG preview, whatever its size
  Full          // the sensor data developed: AHD, the camera's white balance, sRGB, 8 bits
};

struct LoadOptions {
  // The size the caller will resample a picture of `type` and of the upright size given
  // to. A reader that can deliver a smaller picture that still covers that size on both
  // sides may do so: JPEG decodes at the smallest of libjpeg's scales 1/2, 1/4 and 1/8
  // that covers it and records the file's own size in the picture (CxImage::GetFileWidth).
  // A reader may ask about more than one size: JPEG asks about both ways its picture may
  // stand, and reads which way it does only when either would be shrunk.
  // Unset: the full picture, as without options.
  std::function<codecs::PixelSize(uint32_t type, codecs::PixelSize upright)> resampledSize;
  // Without resampledSize, Auto takes the output to be as large as the raw itself: Full.
  RawDevelop rawDevelop = RawDevelop::Auto;
  // Whether the caller keeps the frames after the first of an animation, or the pages
  // after the first of a file, read as `type`; when it does not, a reader decodes the
  // first alone. Unset: every frame and page.
  std::function<bool(uint32_t type)> keepsFurtherFrames;

  bool KeepsFurtherFrames(uint32_t type) const { return !keepsFurtherFrames || keepsFurtherFrames(type); }
};

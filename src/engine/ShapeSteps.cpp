/*
 * Changes a picture in place, one step per function: turn and crop, cut to the resize box, pad to
 * a canvas, set the resolution. Each step works from the size the picture has when it is called,
 * so the order of the calls decides the result. CutToBox and PadToCanvas both get their target
 * from Box and so share its rules for missing sides and format limits.
 */
#include "engine/ShapeSteps.h"

#include <algorithm>

#include "engine/EngineTables.h"
#include "imaging/operations/Canvas.h"
#include "imaging/operations/Crop.h"
#include "imaging/operations/Orientation.h"

namespace {

constexpr char kNoMemory[] = "not enough memory to shape the picture";

// The resize box, each side at most the format's largest (WBMP and ICO: 255), a side of
// 0 or less standing for the picture's own.
imaging::PixelRegion Box(const ConversionOptions& options, const ImageFormat& output, const CxImage& picture) {
  // The limit is applied after the picture's own side has been filled in, so it holds for both
  // cases: with a largest side of 255, a box side of 300 gives 255, and so does a box side of 0 on
  // a picture 400 wide. A largestSide of 0 sets no limit.
  auto side = [&output](int32_t box, uint32_t own) {
    uint32_t value = box > 0 ? static_cast<uint32_t>(box) : own;
    if (output.largestSide > 0) value = std::min(value, static_cast<uint32_t>(output.largestSide));
    return value;
  };
  return {0, 0, side(options.width, picture.GetWidth()), side(options.height, picture.GetHeight())};
}

}  // namespace

bool TurnAndCrop(const ConversionOptions& options, CxImage& picture, std::string& reason) {
  // The turn comes first because the crop below is measured on the turned picture: 400 x 300
  // turned by a quarter is cropped as 300 x 400.
  if (!imaging::RotateClockwise(picture, options.rotate)) {
    reason = kNoMemory;
    return false;
  }
  const CropChoice& crop = options.crop;
  if (crop.kind == CropChoice::Kind::None) return true;
  const imaging::PixelRegion region =
      crop.kind == CropChoice::Kind::Ratio
          ? imaging::RegionOfRatio(picture.GetWidth(), picture.GetHeight(), crop.ratioWidth, crop.ratioHeight,
                                   options.cropAnchor)
          : crop.region;
  // Only the region's left and top are tested. They count from 0, so on a picture 400 wide a left
  // of 399 passes and 400 fails; a region that starts inside and reaches past the edge goes on to
  // Crop.
  if (region.left >= picture.GetWidth() || region.top >= picture.GetHeight()) {
    reason = "the crop region " + std::to_string(region.width) + "x" + std::to_string(region.height) + "+" +
             std::to_string(region.left) + "+" + std::to_string(region.top) + " lies outside the picture (" +
             std::to_string(picture.GetWidth()) + " x " + std::to_string(picture.GetHeight()) + ")";
    return false;
  }
  if (!imaging::Crop(picture, region)) {
    reason = kNoMemory;
    return false;
  }
  return true;
}

bool CutToBox(const ConversionOptions& options, const ImageFormat& output, CxImage& picture, std::string& reason) {
  if (!EntryOrFirst(GetEngineTables().resizers, options.resizeType)->CropsToBox()) return true;
  // Taken from the resized picture, so a box side of 0 leaves that side uncut unless the format's
  // limit is smaller.
  const imaging::PixelRegion box = Box(options, output, picture);
  const imaging::PixelRegion region =
      imaging::AnchoredRegion(picture.GetWidth(), picture.GetHeight(), box.width, box.height, options.cropAnchor);
  if (!imaging::Crop(picture, region)) {
    reason = kNoMemory;
    return false;
  }
  return true;
}

bool PadToCanvas(const ConversionOptions& options, const ImageFormat& output, CxImage& picture, std::string& reason) {
  if (!options.padCanvas) return true;
  const imaging::PixelRegion box = Box(options, output, picture);
  // A box of 800 x 0 around a 600 x 400 picture gives an 800 x 400 canvas when the format sets no
  // limit.
  if (!imaging::PlaceOnCanvas(picture, box.width, box.height, options.canvas.Colour())) {
    reason = kNoMemory;
    return false;
  }
  return true;
}

void SetResolution(const ConversionOptions& options, CxImage& picture) {
  if (options.resolution <= 0) return;
  picture.SetXDPI(options.resolution);
  picture.SetYDPI(options.resolution);
}

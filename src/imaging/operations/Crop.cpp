/*
 * Works out which rectangle of a picture to keep and cuts the picture down to it. A ratio is first
 * turned into the largest fitting size, which the anchor then places, giving a region counted from
 * the top-left corner. The cut clips that region to the picture, copies the rows into a new
 * picture and transfers it back at the end, so a failure on the way changes nothing.
 */
#include "imaging/operations/Crop.h"

#include <algorithm>
#include <cstring>

#include "imaging/picture/PixelRows.h"

namespace imaging {
namespace {

// Where a region's offset lies between the start (0), the middle (1) and the end (2)
// of each side.
struct Placement {
  int horizontal;
  int vertical;
};

// Each anchor becomes one step per axis, so the offset arithmetic needs no cases of its own;
// Centre leaves the switch and takes the middle of both.
Placement PlacementOf(Anchor anchor) {
  switch (anchor) {
    case Anchor::North: return {1, 0};
    case Anchor::NorthEast: return {2, 0};
    case Anchor::East: return {2, 1};
    case Anchor::SouthEast: return {2, 2};
    case Anchor::South: return {1, 2};
    case Anchor::SouthWest: return {0, 2};
    case Anchor::West: return {0, 1};
    case Anchor::NorthWest: return {0, 0};
    case Anchor::Centre: break;
  }
  return {1, 1};
}

// `room` is the length left over beside the region: 5 spare pixels give an offset of 0, 2 or 5.
uint32_t Offset(uint32_t room, int placement) { return placement == 0 ? 0 : placement == 1 ? room / 2 : room; }

}  // namespace

PixelRegion AnchoredRegion(uint32_t pictureWidth, uint32_t pictureHeight, uint32_t width, uint32_t height,
                           Anchor anchor) {
  // Limiting the size first keeps the subtractions below from wrapping around.
  width = std::min(width, pictureWidth);
  height = std::min(height, pictureHeight);
  const Placement placement = PlacementOf(anchor);
  return {Offset(pictureWidth - width, placement.horizontal), Offset(pictureHeight - height, placement.vertical),
          width, height};
}

PixelRegion RegionOfRatio(uint32_t pictureWidth, uint32_t pictureHeight, uint32_t ratioWidth, uint32_t ratioHeight,
                          Anchor anchor) {
  if (ratioWidth == 0 || ratioHeight == 0) return {0, 0, pictureWidth, pictureHeight};
  uint64_t width = pictureWidth;
  uint64_t height = pictureHeight;
  // Wider than the ratio: the full height, the width that fits it; otherwise the other way.
  if (uint64_t{pictureWidth} * ratioHeight > uint64_t{pictureHeight} * ratioWidth) {
    // Doubling both terms and adding the divisor rounds to nearest in whole numbers. For 16:9 in
    // 1000 x 500, 9000 exceeds 8000, so the height stays 500 and the width is 16009 / 18 = 889.
    width = (uint64_t{pictureHeight} * ratioWidth * 2 + ratioHeight) / (uint64_t{ratioHeight} * 2);
  } else {
    height = (uint64_t{pictureWidth} * ratioHeight * 2 + ratioWidth) / (uint64_t{ratioWidth} * 2);
  }
  // Extreme ratios can round to 0: a 1000 x 1 picture cut to 1:1000 gets a width of 0 here, raised
  // to 1.
  width = std::clamp<uint64_t>(width, 1, pictureWidth);
  height = std::clamp<uint64_t>(height, 1, pictureHeight);
  return AnchoredRegion(pictureWidth, pictureHeight, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                        anchor);
}

bool Crop(CxImage& picture, PixelRegion region) {
  const uint32_t pictureWidth = picture.GetWidth();
  const uint32_t pictureHeight = picture.GetHeight();
  // With left and top known to lie inside the picture, the subtractions below cannot wrap, and
  // clipping by what remains avoids adding left and width, which could overflow.
  if (!picture.IsValid() || region.left >= pictureWidth || region.top >= pictureHeight) return false;
  region.width = std::min(region.width, pictureWidth - region.left);
  region.height = std::min(region.height, pictureHeight - region.top);
  if (region.width == 0 || region.height == 0) return false;
  if (region == PixelRegion{0, 0, pictureWidth, pictureHeight}) return true;

  const uint16_t bpp = picture.GetBpp();
  CxImage cropped;
  if (!cropped.Create(region.width, region.height, bpp, picture.GetType())) return false;
  if (bpp < 24) {
    cropped.SetPalette(picture.GetPalette(), picture.GetNumColors());
    cropped.SetClrImportant(picture.GetClrImportant());
  }
  if (picture.AlphaIsValid() && !cropped.AlphaCreate()) return false;
  // Rows are stored bottom-up: the region's top row is the picture's row
  // height - 1 - top.
  for (uint32_t y = 0; y < region.height; ++y) {
    // For a picture 10 high and a region with top 2 and height 3, y = 0 copies row 7 to row 2, and
    // y = 2 copies row 5 to row 0.
    const uint32_t sourceRow = pictureHeight - 1 - (region.top + y);
    const uint32_t targetRow = region.height - 1 - y;
    const uint8_t* source = picture.GetBits(sourceRow);
    uint8_t* target = cropped.GetBits(targetRow);
    // From 8 bits up a pixel fills whole bytes and the span can be copied at once. Below that the
    // region may begin in the middle of a byte, so each index is unpacked and packed again.
    if (bpp >= 8) {
      const size_t bytesPerPixel = bpp / 8;
      std::memcpy(target, source + region.left * bytesPerPixel, region.width * bytesPerPixel);
    } else {
      for (uint32_t x = 0; x < region.width; ++x) WriteIndex(target, x, bpp, ReadIndex(source, region.left + x, bpp));
    }
    if (picture.AlphaIsValid()) {
      std::memcpy(cropped.AlphaGetPointer(0, targetRow), picture.AlphaGetPointer(region.left, sourceRow), region.width);
    }
  }
  picture.Transfer(cropped);
  return true;
}

}  // namespace imaging

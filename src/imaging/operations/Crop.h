#pragma once
// Cutting a picture down to a region: a shape (a ratio such as 16:9) placed by an
// anchor, or an exact region given in pixels.
#include <cstdint>

#include "imaging/picture/CxImage.h"

namespace imaging {

// A rectangle of pixels counted from the top-left corner of the picture.
struct PixelRegion {
  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t width = 0;
  uint32_t height = 0;

  bool operator==(const PixelRegion&) const = default;
};

// Which part of a picture a smaller region keeps: its middle, one of the four edges
// (the middle of that edge) or one of the four corners.
enum class Anchor : uint8_t { Centre, North, NorthEast, East, SouthEast, South, SouthWest, West, NorthWest };

// The region of `width` x `height` inside a picture of `pictureWidth` x `pictureHeight`
// that `anchor` places; a region larger than the picture on a side takes that side whole.
// Centred regions leave the odd pixel on the right or at the bottom.
PixelRegion AnchoredRegion(uint32_t pictureWidth, uint32_t pictureHeight, uint32_t width, uint32_t height,
                           Anchor anchor);

// The largest region of the shape `ratioWidth`:`ratioHeight` inside the picture, placed
// by `anchor`; each side rounded to the nearest pixel and at least one. The whole
// picture when a ratio side is 0.
PixelRegion RegionOfRatio(uint32_t pictureWidth, uint32_t pictureHeight, uint32_t ratioWidth, uint32_t ratioHeight,
                          Anchor anchor);

// Cuts `picture` down to `region`; the part of the region outside the picture is left
// out. Palette, alpha plane, transparency, resolution and every other field go along.
// False, with the picture unchanged, when nothing of the region lies inside the picture
// or there is no memory for the result.
bool Crop(CxImage& picture, PixelRegion region);

}  // namespace imaging

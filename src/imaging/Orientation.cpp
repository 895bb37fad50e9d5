/*
 * Rearranges a picture's pixels so that a picture stored with orientation 2 to 8 reads upright.
 * MapFor turns the orientation into a linear map from upright to stored coordinates, and
 * TurnUpright walks the upright picture, fetching each pixel, and its alpha if there is any,
 * through that map. The result is built in a separate picture and handed over at the end, so a
 * failed allocation leaves the original as it was.
 */
#include "imaging/Orientation.h"

#include <cstring>

#include "imaging/PixelRows.h"

namespace imaging {
namespace {

// Where pixel (u, v) of the upright picture (u from the left, v from the top) comes from
// in the stored one, also counted from the top left: x = x0 + xu * u + xv * v and
// y = y0 + yu * u + yv * v.
struct SourceMap {
  int64_t x0, xu, xv;
  int64_t y0, yu, yv;
  bool swapsSides;
};

// For orientation 6 and a 4 x 3 picture, x = v and y = 2 - u, so the upright top left pixel (0, 0)
// comes from stored (0, 2), the bottom left.
SourceMap MapFor(uint8_t orientation, int64_t width, int64_t height) {
  const int64_t right = width - 1;
  const int64_t bottom = height - 1;
  switch (orientation) {
    case 2: return {right, -1, 0, 0, 0, 1, false};
    case 3: return {right, -1, 0, bottom, 0, -1, false};
    case 4: return {0, 1, 0, bottom, 0, -1, false};
    case 5: return {0, 0, 1, 0, 1, 0, true};
    case 6: return {0, 0, 1, bottom, -1, 0, true};
    case 7: return {right, 0, -1, bottom, -1, 0, true};
    case 8: return {right, 0, -1, 0, 1, 0, true};
    default: return {0, 1, 0, 0, 0, 1, false};
  }
}

}  // namespace

bool TurnUpright(CxImage& picture, uint8_t orientation) {
  if (orientation < 2 || orientation > 8 || !picture.IsValid()) return true;
  const uint32_t width = picture.GetWidth();
  const uint32_t height = picture.GetHeight();
  const SourceMap map = MapFor(orientation, width, height);
  const uint32_t newWidth = map.swapsSides ? height : width;
  const uint32_t newHeight = map.swapsSides ? width : height;
  const uint16_t bpp = picture.GetBpp();

  const CxImage& source = picture;

  CxImage turned;
  if (!turned.Create(newWidth, newHeight, bpp, source.GetType())) return false;
  // Below 24 bits the loop copies palette indices, which keep their meaning only with the same
  // palette.
  if (bpp < 24) {
    turned.SetPalette(source.GetPalette(), source.GetNumColors());
    turned.SetClrImportant(source.GetClrImportant());
  }
  const bool alpha = source.AlphaIsValid();
  if (alpha && !turned.AlphaCreate()) return false;

  const uint8_t* sourceAlpha = alpha ? source.AlphaGetPointer() : nullptr;
  for (uint32_t v = 0; v < newHeight; ++v) {
    const uint32_t row = newHeight - 1 - v;  // rows are stored bottom-up
    uint8_t* target = turned.GetBits(row);
    uint8_t* targetAlpha = alpha ? turned.AlphaGetPointer(0, row) : nullptr;
    for (uint32_t u = 0; u < newWidth; ++u) {
      const auto x = static_cast<uint32_t>(map.x0 + map.xu * u + map.xv * v);
      // The map counts rows from the top, GetBits from the bottom: with height 3, mapped row 2 is
      // stored row 0.
      const auto y = static_cast<uint32_t>(height - 1 - (map.y0 + map.yu * u + map.yv * v));
      const uint8_t* sourceRow = source.GetBits(y);
      if (bpp == 24) {
        std::memcpy(target + size_t{u} * 3, sourceRow + size_t{x} * 3, 3);
      } else {
        WriteIndex(target, u, bpp, ReadIndex(sourceRow, x, bpp));
      }
      if (alpha) targetAlpha[u] = sourceAlpha[size_t{y} * width + x];
    }
  }

  // `source` refers to `picture` itself, so the resolution is read before Transfer changes it.
  const int32_t xDpi = source.GetXDPI();
  const int32_t yDpi = source.GetYDPI();
  picture.Transfer(turned);
  if (map.swapsSides) {
    picture.SetXDPI(yDpi);
    picture.SetYDPI(xDpi);
  }
  return true;
}

}  // namespace imaging

#include "imaging/operations/Orientation.h"

#include <algorithm>
#include <cstring>

#include "imaging/picture/PixelRows.h"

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

// Square blocks of the upright picture are filled one after the other, so that the
// stored rows a quarter turn reads from stay in the cache.
constexpr uint32_t kBlock = 64;

void CopyTurned(const CxImage& source, const SourceMap& map, CxImage& turned) {
  const uint32_t height = source.GetHeight();
  const uint32_t width = source.GetWidth();
  const uint32_t newWidth = turned.GetWidth();
  const uint32_t newHeight = turned.GetHeight();
  const uint16_t bpp = source.GetBpp();
  const uint8_t* bits = source.GetBits();
  const size_t stride = source.GetEffWidth();
  uint8_t* targetBits = turned.GetBits();
  const size_t targetStride = turned.GetEffWidth();
  const uint8_t* alpha = source.AlphaGetPointer();
  uint8_t* targetAlpha = turned.AlphaGetPointer();
  for (uint32_t v0 = 0; v0 < newHeight; v0 += kBlock) {
    const uint32_t v1 = std::min(newHeight, v0 + kBlock);
    for (uint32_t u0 = 0; u0 < newWidth; u0 += kBlock) {
      const uint32_t u1 = std::min(newWidth, u0 + kBlock);
      for (uint32_t v = v0; v < v1; ++v) {
        const size_t row = newHeight - 1 - v;  // rows are stored bottom-up
        uint8_t* target = targetBits + row * targetStride;
        int64_t x = map.x0 + map.xu * u0 + map.xv * v;
        int64_t y = map.y0 + map.yu * u0 + map.yv * v;
        for (uint32_t u = u0; u < u1; ++u, x += map.xu, y += map.yu) {
          const auto sourceRow = static_cast<size_t>(height - 1 - y);
          const auto column = static_cast<size_t>(x);
          const uint8_t* line = bits + sourceRow * stride;
          if (bpp == 24) {
            std::memcpy(target + size_t{u} * 3, line + column * 3, 3);
          } else if (bpp == 8) {
            target[u] = line[column];
          } else {
            WriteIndex(target, u, bpp, ReadIndex(line, static_cast<uint32_t>(column), bpp));
          }
          if (alpha != nullptr) targetAlpha[row * newWidth + u] = alpha[sourceRow * width + column];
        }
      }
    }
  }
}

}  // namespace

bool TurnUpright(CxImage& picture, uint8_t orientation) {
  if (orientation < 2 || orientation > 8 || !picture.IsValid()) return true;
  const CxImage& source = picture;
  const SourceMap map = MapFor(orientation, source.GetWidth(), source.GetHeight());
  const uint32_t newWidth = map.swapsSides ? source.GetHeight() : source.GetWidth();
  const uint32_t newHeight = map.swapsSides ? source.GetWidth() : source.GetHeight();
  const uint16_t bpp = source.GetBpp();

  CxImage turned;
  if (!turned.Create(newWidth, newHeight, bpp, source.GetType())) return false;
  if (bpp < 24) {
    turned.SetPalette(source.GetPalette(), source.GetNumColors());
    turned.SetClrImportant(source.GetClrImportant());
  }
  if (source.AlphaIsValid() && !turned.AlphaCreate()) return false;
  CopyTurned(source, map, turned);

  const int32_t xDpi = source.GetXDPI();
  const int32_t yDpi = source.GetYDPI();
  // Only a file size a reduced decode recorded turns: one that is the picture's own must
  // stay so, and follow the picture through a later crop.
  const uint32_t fileWidth = source.GetFileWidth();
  const uint32_t fileHeight = source.GetFileHeight();
  const bool recordsFileSize = fileWidth != source.GetWidth() || fileHeight != source.GetHeight();
  picture.Transfer(turned);
  if (map.swapsSides) {
    picture.SetXDPI(yDpi);
    picture.SetYDPI(xDpi);
    if (recordsFileSize) picture.SetFileSize(fileHeight, fileWidth);
  }
  return true;
}

bool RotateClockwise(CxImage& picture, int32_t degrees) {
  switch (degrees) {
    case 90: return TurnUpright(picture, 6);
    case 180: return TurnUpright(picture, 3);
    case 270: return TurnUpright(picture, 8);
    default: return true;
  }
}

}  // namespace imaging

/*
 * Centres a picture on a canvas of fixed size by building a second picture, which replaces the
 * first only after every allocation has succeeded. A palette picture first looks for an entry that
 * can paint the room around it; when none fits, a 24-bit copy goes through the same function again
 * and its result is moved back. Each canvas row is then filled with the room colour and the
 * covered columns are copied over it, the alpha row following in step.
 */
#include "imaging/operations/Canvas.h"

#include <algorithm>
#include <cstring>

#include "imaging/picture/PixelRows.h"

namespace imaging {
namespace {

// The palette entry that paints the room around the picture: the colour's own entry, or
// for a transparent canvas the transparent index; none when the palette has neither.
std::optional<uint8_t> RoomIndex(const CxImage& picture, std::optional<RgbQuad> colour) {
  // An index below 0 or past the palette's end counts as no transparent entry.
  if (!colour) {
    const int32_t index = picture.GetTransIndex();
    if (index >= 0 && static_cast<uint32_t>(index) < picture.GetNumColors()) return static_cast<uint8_t>(index);
    return std::nullopt;
  }
  // The first matching entry wins, and the reserved byte is left out of the comparison.
  for (uint32_t i = 0; i < picture.GetNumColors(); ++i) {
    const RgbQuad entry = picture.GetPaletteColor(static_cast<uint8_t>(i));
    if (entry.red == colour->red && entry.green == colour->green && entry.blue == colour->blue) {
      return static_cast<uint8_t>(i);
    }
  }
  return std::nullopt;
}

// Where the picture's left (or top) edge lands on a canvas side of `canvas` pixels.
int64_t Offset(uint32_t canvas, uint32_t side) {
  // A side of 7 on a canvas of 10 starts at 3 / 2 = 1, leaving one pixel before it and two after.
  if (canvas >= side) return (canvas - side) / 2;
  // The unsigned difference is taken the other way round so that it cannot wrap, then negated: a
  // side of 10 on a canvas of 7 starts at -1.
  return -static_cast<int64_t>((side - canvas) / 2);
}

// Paints a whole row, including what the picture will cover; `colour` counts only at 24 bits,
// `index` only below that.
void FillRow(uint8_t* row, uint32_t width, uint16_t bpp, RgbQuad colour, uint8_t index) {
  for (uint32_t x = 0; x < width; ++x) {
    if (bpp == 24) {
      row[x * 3] = colour.blue;
      row[x * 3 + 1] = colour.green;
      row[x * 3 + 2] = colour.red;
    } else {
      WriteIndex(row, x, bpp, index);
    }
  }
}

}  // namespace

bool PlaceOnCanvas(CxImage& picture, uint32_t width, uint32_t height, std::optional<RgbQuad> colour) {
  if (!picture.IsValid() || width == 0 || height == 0) return false;
  std::optional<uint8_t> roomIndex;
  if (picture.GetBpp() < 24) {
    roomIndex = RoomIndex(picture, colour);
    if (!roomIndex) {
      // Working on a copy leaves the picture as it was if either step fails. The nested call goes
      // no deeper, because a 24-bit picture skips this block.
      CxImage trueColour = picture;
      if (!trueColour.IncreaseBpp(24)) return false;
      if (!PlaceOnCanvas(trueColour, width, height, colour)) return false;
      picture = std::move(trueColour);
      return true;
    }
  }
  const uint16_t bpp = picture.GetBpp();
  // Below 24 bits the room shows as transparent through its palette index, so it needs no alpha
  // plane of its own.
  const bool transparentRoom = !colour && bpp == 24;
  const uint32_t pictureWidth = picture.GetWidth();
  const uint32_t pictureHeight = picture.GetHeight();
  CxImage canvas;
  if (!canvas.Create(width, height, bpp, picture.GetType())) return false;
  if (bpp < 24) {
    canvas.SetPalette(picture.GetPalette(), picture.GetNumColors());
    canvas.SetClrImportant(picture.GetClrImportant());
  }
  const bool alpha = picture.AlphaIsValid() || transparentRoom;
  if (alpha && !canvas.AlphaCreate()) return false;

  const int64_t left = Offset(width, pictureWidth);
  const int64_t top = Offset(height, pictureHeight);
  // The columns of the canvas the picture covers, and the first picture column there.
  const uint32_t firstColumn = static_cast<uint32_t>(std::max<int64_t>(left, 0));
  // With a canvas of 7 and a picture of 10, left is -1: canvas columns 0 to 6 take picture columns
  // 1 to 7.
  const uint32_t endColumn = static_cast<uint32_t>(std::min<int64_t>(left + pictureWidth, width));
  const uint32_t sourceColumn = static_cast<uint32_t>(firstColumn - left);
  // Transparent room is white beneath its alpha, which is what formats without alpha show.
  const RgbQuad room = colour.value_or(RgbQuad{255, 255, 255, 0});
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t targetRow = height - 1 - y;  // rows are stored bottom-up
    uint8_t* target = canvas.GetBits(targetRow);
    FillRow(target, width, bpp, room, roomIndex.value_or(0));
    uint8_t* targetAlpha = alpha ? canvas.AlphaGetPointer(0, targetRow) : nullptr;
    if (targetAlpha != nullptr) std::memset(targetAlpha, transparentRoom ? 0 : 255, width);
    // Signed, because top is negative for a picture taller than the canvas; rows outside the
    // picture keep just their fill.
    const int64_t pictureY = int64_t{y} - top;
    if (pictureY < 0 || pictureY >= pictureHeight) continue;
    const uint32_t sourceRow = pictureHeight - 1 - static_cast<uint32_t>(pictureY);
    const uint8_t* source = picture.GetBits(sourceRow);
    for (uint32_t x = firstColumn, from = sourceColumn; x < endColumn; ++x, ++from) {
      if (bpp == 24) {
        std::memcpy(target + size_t{x} * 3, source + size_t{from} * 3, 3);
      } else {
        WriteIndex(target, x, bpp, ReadIndex(source, from, bpp));
      }
    }
    if (targetAlpha != nullptr) {
      const uint8_t* sourceAlpha = picture.AlphaIsValid() ? picture.AlphaGetPointer(0, sourceRow) : nullptr;
      for (uint32_t x = firstColumn, from = sourceColumn; x < endColumn; ++x, ++from) {
        // A picture without an alpha plane becomes opaque here, so that only the room around it is
        // transparent.
        targetAlpha[x] = sourceAlpha != nullptr ? sourceAlpha[from] : 255;
      }
    }
  }
  picture.Transfer(canvas);
  return true;
}

}  // namespace imaging

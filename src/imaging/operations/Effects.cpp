// Negative, Mirror and Flip: the effects that change no colour depth.
#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/picture/CxImage.h"
#include "imaging/picture/PixelRows.h"

namespace {

uint8_t Invert(uint8_t value) { return static_cast<uint8_t>(255 - value); }

// The reserved byte stays as it is, so a palette entry keeps its alpha.
void InvertColour(RgbQuad& colour) {
  colour.blue = Invert(colour.blue);
  colour.green = Invert(colour.green);
  colour.red = Invert(colour.red);
}

}  // namespace

bool CxImage::Negative() {
  if (!IsValid()) return false;
  if (bpp_ == 24) {
    for (uint32_t y = 0; y < height_; ++y) {
      uint8_t* row = GetBits(y);
      // Stops after three bytes per pixel, leaving out whatever padding ends the row.
      std::transform(row, row + 3 * static_cast<size_t>(width_), row, Invert);
    }
    // The transparent colour is inverted along with the pixels so that it still matches them.
    InvertColour(transColor_);
    return true;
  }
  // A grey ramp palette stays a ramp: the indices are inverted instead. A ramp whose
  // entries carry alpha is inverted through the palette, so each pixel keeps its alpha.
  if (IsGrayScale() && !AlphaPaletteIsValid()) {
    // The highest index: with 16 colours it is 15, so index 3 becomes 12 and its grey turns into
    // the opposite one.
    const uint8_t top = static_cast<uint8_t>(numColors_ - 1);
    for (uint32_t y = 0; y < height_; ++y) {
      uint8_t* row = GetBits(y);
      if (bpp_ == 8) {
        std::transform(row, row + width_, row, Invert);
      } else {
        for (uint32_t x = 0; x < width_; ++x) {
          imaging::WriteIndex(row, x, bpp_, static_cast<uint8_t>(top - imaging::ReadIndex(row, x, bpp_)));
        }
      }
    }
    // The transparent pixels keep their transparency.
    if (transIndex_ >= 0 && static_cast<uint32_t>(transIndex_) < numColors_) transIndex_ = top - transIndex_;
    return true;
  }
  // Here the entries change and the indices do not, so the transparent index still points to the
  // same pixels.
  RgbQuad* palette = GetPalette();
  std::for_each(palette, palette + numColors_, InvertColour);
  return true;
}

bool CxImage::Mirror() {
  if (!IsValid()) return false;
  // Scratch space for one row, needed only where several pixels share a byte.
  std::vector<uint8_t> indices(bpp_ < 8 ? width_ : 0);
  for (uint32_t y = 0; y < height_; ++y) {
    uint8_t* row = GetBits(y);
    if (bpp_ == 24) {
      // The ends swap whole pixels and move inwards, so the blue, green, red order within each
      // survives; with an odd width the middle pixel stays.
      for (uint32_t left = 0, right = width_ - 1; left < right; ++left, --right) {
        std::swap_ranges(row + 3 * left, row + 3 * left + 3, row + 3 * right);
      }
    } else if (bpp_ == 8) {
      std::reverse(row, row + width_);
    } else {
      // The row is read out in full first, because writing in place would overwrite indices still
      // to be read.
      for (uint32_t x = 0; x < width_; ++x) indices[x] = imaging::ReadIndex(row, x, bpp_);
      for (uint32_t x = 0; x < width_; ++x) imaging::WriteIndex(row, x, bpp_, indices[width_ - 1 - x]);
    }
  }
  if (AlphaIsValid()) {
    // The alpha rows are reversed as well, so each value stays with its pixel.
    for (uint32_t y = 0; y < height_; ++y) std::reverse(AlphaGetPointer(0, y), AlphaGetPointer(0, y) + width_);
  }
  return true;
}

bool CxImage::Flip() {
  if (!IsValid()) return false;
  // Rows swap in pairs from the outside in: with a height of 5, rows 0 and 4, then 1 and 3, while
  // row 2 stays.
  for (uint32_t bottom = 0, top = height_ - 1; bottom < top; ++bottom, --top) {
    // Swapping the full stored row of effWidth_ bytes works at every depth without unpacking
    // pixels.
    std::swap_ranges(GetBits(bottom), GetBits(bottom) + effWidth_, GetBits(top));
    if (AlphaIsValid()) std::swap_ranges(AlphaGetPointer(0, bottom), AlphaGetPointer(0, bottom) + width_, AlphaGetPointer(0, top));
  }
  return true;
}

// IncreaseBpp and DecreaseBpp: the colour depth changes. Both build a new picture of the
// wanted depth and move it into this one, keeping the alpha plane.
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "imaging/picture/CxImage.h"
#include "imaging/picture/PixelRows.h"

namespace {

// The members run blue, green, red, reserved, the order in which 24-bit pixels store their first
// three bytes.
constexpr RgbQuad kBlack{0, 0, 0, 0};
constexpr RgbQuad kWhite{255, 255, 255, 0};

// The palettes taken when DecreaseBpp gets none: the sixteen colours of a VGA screen, and
// 3-3-2 bits of red, green and blue.
constexpr std::array<RgbQuad, 16> kStandard16{{{0, 0, 0, 0},       {0, 0, 128, 0},   {0, 128, 0, 0},
                                               {0, 128, 128, 0},   {128, 0, 0, 0},   {128, 0, 128, 0},
                                               {128, 128, 0, 0},   {192, 192, 192, 0}, {128, 128, 128, 0},
                                               {0, 0, 255, 0},     {0, 255, 0, 0},   {0, 255, 255, 0},
                                               {255, 0, 0, 0},     {255, 0, 255, 0}, {255, 255, 0, 0},
                                               {255, 255, 255, 0}}};

// The image's own depth picks the palette, so it must already have been created; whatever is
// neither 1 nor 4 bits gets all 256 entries.
void SetStandardPalette(CxImage& image) {
  switch (image.GetBpp()) {
    case 1:
      image.SetPaletteColor(0, kBlack);
      image.SetPaletteColor(1, kWhite);
      break;
    case 4:
      image.SetPalette(kStandard16.data(), 16);
      break;
    default:
      // The low two bits of the index give blue, the next three green and the top three red, each
      // stretched to 0 to 255. Index 37 (binary 001 001 01) becomes blue 85, green 36, red 36.
      for (uint32_t i = 0; i < 256; ++i) {
        image.SetPaletteColor(static_cast<uint8_t>(i), RgbQuad{static_cast<uint8_t>((i & 3) * 255 / 3),
                                                               static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7),
                                                               static_cast<uint8_t>((i >> 5) * 255 / 7), 0});
      }
      break;
  }
}

// Colours important of the new picture: limited by its palette size, 0 (all) above 256.
uint32_t ImportantColours(uint32_t requested, uint16_t bpp) {
  // A request for 20 colours at 4 bits gives 16, and one for 300 gives 0.
  if (requested > 256) return 0;
  return std::min(requested, 1u << bpp);
}

}  // namespace

bool CxImage::DecreaseBpp(uint32_t bpp, bool /*errorDiffusion*/, const RgbQuad* palette, uint32_t clrImportant) {
  if (!IsValid() || bpp_ < bpp) return false;
  if (bpp_ == bpp) {
    // At equal depth there is nothing to do without a limit, or when the picture already has a
    // smaller non-zero one. A count of 0 stands for all colours, so it does not pass as smaller,
    // and the picture is rebuilt.
    const uint32_t important = GetClrImportant();
    if (clrImportant == 0 || (important != 0 && important < clrImportant)) return true;
  }
  const uint16_t bits = imaging::RoundBitCount(bpp);
  if (bits == 24) return false;  // no palette to reduce to

  // The pixels are built apart, so a failed Create leaves this picture's own untouched; the error
  // is copied over because `result` ends with this call.
  CxImage result;
  if (!result.Create(width_, height_, bits, type_)) {
    SetLastError(result.GetLastErrorCode(), result.GetLastError());
    return false;
  }
  if (clrImportant != 0) result.SetClrImportant(ImportantColours(clrImportant, bits));
  // The caller's palette must hold as many entries as the new depth has colours, since that count
  // is passed along with it.
  if (palette != nullptr) {
    result.SetPalette(palette, result.GetNumColors());
  } else {
    SetStandardPalette(result);
  }

  const RgbQuad* entries = std::as_const(*this).GetPalette();
  for (uint32_t y = 0; y < height_; ++y) {
    const uint8_t* from = std::as_const(*this).GetBits(y);
    uint8_t* to = result.GetBits(y);
    for (uint32_t x = 0; x < width_; ++x) {
      // A 24-bit pixel is its own colour, while a lower depth goes through the old palette. Each
      // pixel is then matched to the new palette on its own, with no rounding error passed to its
      // neighbours.
      const RgbQuad colour = bpp_ == 24 ? RgbQuad{from[3 * x], from[3 * x + 1], from[3 * x + 2], 0}
                                        : entries[imaging::ReadIndex(from, x, bpp_)];
      imaging::WriteIndex(to, x, bits, result.GetNearestIndex(colour));
    }
  }
  ReplaceKeepingAlpha(result);
  return true;
}

bool CxImage::IncreaseBpp(uint32_t bpp) {
  // Other depths are refused rather than rounded. The present depth succeeds without any work, and
  // a lower one is refused because this method does not reduce.
  if ((bpp != 4 && bpp != 8 && bpp != 24) || !IsValid()) return false;
  if (bpp_ == bpp) return true;
  if (bpp_ > bpp) return false;

  CxImage result;
  if (!result.Create(width_, height_, bpp, type_)) {
    SetLastError(result.GetLastErrorCode(), result.GetLastError());
    return false;
  }
  const RgbQuad* palette = std::as_const(*this).GetPalette();
  // Between palette depths the entries keep their positions, so each index keeps its value and is
  // merely packed wider: index 1 of a 1-bit picture is still 1 at 4 bits.
  if (bpp != 24) {
    result.SetPalette(palette, numColors_);
    for (uint32_t y = 0; y < height_; ++y) {
      const uint8_t* from = std::as_const(*this).GetBits(y);
      uint8_t* to = result.GetBits(y);
      for (uint32_t x = 0; x < width_; ++x) imaging::WriteIndex(to, x, result.GetBpp(), imaging::ReadIndex(from, x, bpp_));
    }
    ReplaceKeepingAlpha(result);
    return true;
  }

  // Palette alpha becomes an alpha plane, unless the picture already has one.
  const bool alphaFromPalette = AlphaPaletteIsValid() && !AlphaIsValid();
  // Made before any pixel or field changes, so that running out of memory here leaves the picture
  // as it was.
  if (alphaFromPalette && !result.AlphaCreate()) {
    SetLastError(result.GetLastErrorCode(), result.GetLastError());
    return false;
  }
  for (uint32_t y = 0; y < height_; ++y) {
    const uint8_t* from = std::as_const(*this).GetBits(y);
    uint8_t* to = result.GetBits(y);
    uint8_t* alpha = alphaFromPalette ? result.AlphaGetPointer(0, y) : nullptr;
    for (uint32_t x = 0; x < width_; ++x) {
      // The entry is written out as three bytes, blue first; its reserved byte is the alpha and
      // goes to the plane instead.
      const RgbQuad& entry = palette[imaging::ReadIndex(from, x, bpp_)];
      to[3 * x] = entry.blue;
      to[3 * x + 1] = entry.green;
      to[3 * x + 2] = entry.red;
      if (alpha != nullptr) alpha[x] = entry.reserved;
    }
  }
  // At 24 bits there is no palette for a transparent index to point into, so its colour is noted.
  // This has to come before the replacement below, while `palette` and `numColors_` still describe
  // the indexed picture.
  if (transIndex_ >= 0 && static_cast<uint32_t>(transIndex_) < numColors_) transColor_ = palette[transIndex_];
  // A plane made from the palette already sits in `result` and moves with it; otherwise this
  // picture's own plane, if it has one, has to be kept.
  if (alphaFromPalette) {
    Transfer(result);
  } else {
    ReplaceKeepingAlpha(result);
  }
  return true;
}

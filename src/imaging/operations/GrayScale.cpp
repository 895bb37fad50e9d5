// GrayScale: 8 bits with the grey ramp palette, each pixel its grey level.
#include <array>
#include <utility>

#include "imaging/picture/CxImage.h"
#include "imaging/operations/GreyPicture.h"
#include "imaging/picture/PixelRows.h"

namespace imaging {

namespace {

std::array<uint8_t, 256> PaletteGreyLevels(const CxImage& image) {
  std::array<uint8_t, 256> levels{};
  const RgbQuad* palette = image.GetPalette();
  for (uint32_t i = 0; i < image.GetNumColors(); ++i) {
    levels[i] = GreyLevel(palette[i].red, palette[i].green, palette[i].blue);
  }
  return levels;
}

}  // namespace

bool MakeGreyPicture(const CxImage& source, CxImage& grey) {
  const uint32_t width = source.GetWidth();
  if (!grey.Create(width, source.GetHeight(), 8, source.GetType())) return false;
  grey.SetGrayPalette();
  const uint16_t bpp = source.GetBpp();
  const std::array<uint8_t, 256> levels = PaletteGreyLevels(source);
  for (uint32_t y = 0; y < source.GetHeight(); ++y) {
    const uint8_t* from = source.GetBits(y);
    uint8_t* to = grey.GetBits(y);
    if (bpp == 24) {
      for (uint32_t x = 0; x < width; ++x, from += 3) to[x] = GreyLevel(from[2], from[1], from[0]);
    } else {
      for (uint32_t x = 0; x < width; ++x) to[x] = levels[ReadIndex(from, x, bpp)];
    }
  }
  return true;
}

}  // namespace imaging

bool CxImage::GrayScale() {
  if (!IsValid()) return false;
  // The transparent index follows its entry to that entry's grey level.
  int32_t transIndex = transIndex_;
  if (numColors_ != 0 && transIndex >= 0 && static_cast<uint32_t>(transIndex) < numColors_) {
    const RgbQuad& entry = std::as_const(*this).GetPalette()[transIndex];
    transIndex = imaging::GreyLevel(entry.red, entry.green, entry.blue);
  }
  if (bpp_ == 8) {
    // Same size and depth: the indices are replaced where they are.
    const std::array<uint8_t, 256> levels = imaging::PaletteGreyLevels(*this);
    for (uint32_t y = 0; y < height_; ++y) {
      uint8_t* row = GetBits(y);
      for (uint32_t x = 0; x < width_; ++x) row[x] = levels[row[x]];
    }
    SetGrayPalette();
    SetClrImportant(0);  // every level of the ramp may now be in use
    transIndex_ = transIndex;
    return true;
  }
  CxImage grey;
  if (!imaging::MakeGreyPicture(*this, grey)) {
    SetLastError(grey.GetLastErrorCode(), grey.GetLastError());
    return false;
  }
  ReplaceKeepingAlpha(grey);
  transIndex_ = transIndex;
  return true;
}

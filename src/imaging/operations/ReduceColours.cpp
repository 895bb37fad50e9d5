/*
 * Builds the palette from the picture's DIB first, because DecreaseBpp then changes that same
 * picture.
 */
#include "imaging/operations/ReduceColours.h"

#include <array>

#include "imaging/operations/Quantizer.h"

namespace imaging {

void ReduceThroughQuantizer(CxImage& picture, uint32_t depth, uint32_t colours) {
  CQuantizer quantizer(colours, depth);
  quantizer.AddPicture(picture.GetDIB());
  // Zeroed since FillPalette leaves entries past its last colour untouched.
  std::array<RgbQuad, CQuantizer::kPaletteSize> palette{};
  quantizer.FillPalette(palette);
  picture.DecreaseBpp(depth, false, palette.data(), colours);
  if (!picture.AlphaPaletteIsValid()) picture.AlphaPaletteEnable(false);
}

}  // namespace imaging

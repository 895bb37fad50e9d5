/*
 * Converts between the picture's rows, stored from the bottom in blue, green, red order, and rows
 * from the top in the sample order a codec wants. Reading goes through RowReader, which folds
 * palette, transparent index or colour, and alpha plane into one colour with alpha. The
 * transparency test and the export share it, so they agree on which pixels are opaque. Building a
 * picture writes its rows and alpha plane directly.
 */
#include "imaging/formats/common/RgbRows.h"

#include <string>

#include "imaging/picture/PixelRows.h"
#include "imaging/formats/common/DecodeLimits.h"

namespace codecs {
namespace {

// Reads one row of a picture as colours with alpha, whatever its depth and transparency.
class RowReader {
 public:
  // Caches what holds for the whole picture, so the picture must outlive the reader and keep its
  // depth and transparency settings meanwhile.
  explicit RowReader(const CxImage& image)
      : image_(image),
        palette_(image.GetBpp() <= 8),
        paletteAlpha_(palette_ && image.AlphaPaletteIsEnabled() && image.AlphaPaletteIsValid()),
        transIndex_(image.GetTransIndex()),
        transColour_(image.GetTransColor()) {}

  // Pixel `x` of row `y` counted from the top, with its alpha in `reserved`.
  RgbQuad Pixel(uint32_t x, uint32_t y) const {
    // Flips the row: in a picture 10 high, `y` 0 is stored row 9. `y` must be below the height, or
    // the subtraction wraps.
    const uint32_t row = image_.GetHeight() - 1 - y;
    const uint8_t* bits = image_.GetBits(row);
    RgbQuad colour;
    bool transparent = false;
    uint8_t alpha = 255;
    if (palette_) {
      const uint8_t index = imaging::ReadIndex(bits, x, image_.GetBpp());
      colour = image_.GetPaletteColor(index);
      // A negative transparent index means none, and can never equal an index of 0 to 255.
      transparent = index == transIndex_;
      if (paletteAlpha_) alpha = colour.reserved;
    } else {
      colour = RgbQuad{bits[3 * x], bits[3 * x + 1], bits[3 * x + 2], 0};
      // At this depth the index only switches transparency on; the match itself is by colour.
      transparent = transIndex_ >= 0 && colour.blue == transColour_.blue && colour.green == transColour_.green &&
                    colour.red == transColour_.red;
    }
    const uint8_t* alphaPlane = image_.AlphaGetPointer(0, row);
    if (alphaPlane != nullptr) {
      // The plane value is scaled by the picture's maximum, then by the palette's alpha, rounding
      // down each time. Palette alpha 128, plane 128 and maximum 255 give 128, then 128 * 128 /
      // 255 = 64.
      alpha = static_cast<uint8_t>(alpha * (alphaPlane[x] * image_.AlphaGetMax() / 255) / 255);
    }
    // A transparent match wins over any palette or plane alpha.
    colour.reserved = transparent ? 0 : alpha;
    return colour;
  }

 private:
  const CxImage& image_;
  const bool palette_;
  const bool paletteAlpha_;
  const int32_t transIndex_;
  const RgbQuad transColour_;
};

uint32_t SamplesOf(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::kRgb:
      return 3;
    case PixelLayout::kRgba:
    case PixelLayout::kBgra:
      return 4;
    case PixelLayout::kGrey:
      return 1;
    case PixelLayout::kGreyAlpha:
      return 2;
  }
  return 4;
}

}  // namespace

bool PictureFromRgbRows(CxImage& image, const char* format, uint32_t type, const uint8_t* pixels, size_t stride,
                        uint32_t width, uint32_t height, uint32_t channels, bool keepAlpha) {
  if (!CreateDecodedPicture(image, format, width, height, 24, type, CxImage::Rows::kFilledByCaller)) return false;
  // Three-channel rows have no fourth sample: `source[3]` would be the next pixel's red, and lie
  // past the last pixel's data.
  keepAlpha = keepAlpha && channels == 4;
  if (keepAlpha && !image.AlphaCreate()) return DecodeFailure(image, std::string(format) + ": out of memory");
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t row = height - 1 - y;
    // `stride` may exceed `width * channels`; starting each row afresh skips the padding.
    const uint8_t* source = pixels + y * stride;
    uint8_t* target = image.GetBits(row);
    uint8_t* alpha = keepAlpha ? image.AlphaGetPointer(0, row) : nullptr;
    for (uint32_t x = 0; x < width; ++x, source += channels, target += 3) {
      target[0] = source[2];
      target[1] = source[1];
      target[2] = source[0];
      if (alpha != nullptr) alpha[x] = source[3];
    }
  }
  return true;
}

// Stops at the first pixel below 255, so only a fully opaque picture costs a whole scan.
bool HasTransparency(const CxImage& image) {
  const RowReader reader(image);
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    for (uint32_t x = 0; x < image.GetWidth(); ++x) {
      if (reader.Pixel(x, y).reserved != 255) return true;
    }
  }
  return false;
}

std::vector<uint8_t> RowsFromTop(const CxImage& image, PixelLayout layout) {
  const RowReader reader(image);
  const uint32_t samples = SamplesOf(layout);
  // Widening the width first makes the whole product `size_t`, so large pictures do not wrap at 32
  // bits.
  std::vector<uint8_t> rows(size_t{image.GetWidth()} * image.GetHeight() * samples);
  uint8_t* target = rows.data();
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    for (uint32_t x = 0; x < image.GetWidth(); ++x, target += samples) {
      const RgbQuad pixel = reader.Pixel(x, y);
      switch (layout) {
        case PixelLayout::kRgb:
        case PixelLayout::kRgba:
          target[0] = pixel.red;
          target[1] = pixel.green;
          target[2] = pixel.blue;
          break;
        case PixelLayout::kBgra:
          target[0] = pixel.blue;
          target[1] = pixel.green;
          target[2] = pixel.red;
          break;
        case PixelLayout::kGrey:
        case PixelLayout::kGreyAlpha:
          target[0] = pixel.red;
          break;
      }
      if (layout == PixelLayout::kRgba || layout == PixelLayout::kBgra) target[3] = pixel.reserved;
      if (layout == PixelLayout::kGreyAlpha) target[1] = pixel.reserved;
    }
  }
  return rows;
}

}  // namespace codecs

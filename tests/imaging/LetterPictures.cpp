/*
 * Paints each pixel with a number that its colour and its alpha both carry, and reads pictures
 * back as text, so an operation that moves one without the other shows up as "?".
 */
#include "LetterPictures.h"

#include <gtest/gtest.h>

CxImage Letters(uint32_t bpp, uint32_t width, uint32_t height) {
  CxImage picture;
  EXPECT_TRUE(picture.Create(width, height, bpp, kImageJpg));
  for (uint8_t i = 0; i < 16 && bpp < 24; ++i) picture.SetPaletteColor(i, RgbQuad{i, uint8_t(i * 2), uint8_t(i * 3), uint8_t(i * 4)});
  EXPECT_TRUE(picture.AlphaCreate());
  for (uint32_t i = 0; i < width * height; ++i) {
    const uint32_t x = i % width;
    // In a 3 x 2 picture i = 4 gives x = 1, y = 0: the letter E, in the bottom row.
    const uint32_t y = height - 1 - i / width;  // rows are counted from the bottom
    const auto index = static_cast<uint8_t>(i + 1);
    if (bpp == 24) {
      picture.SetPixelColor(x, y, RgbQuad{index, 0, 0, 0});
    } else {
      picture.SetPixelIndex(x, y, index);
    }
    *picture.AlphaGetPointer(x, y) = static_cast<uint8_t>(10 * index);
  }
  picture.SetXDPI(72);
  picture.SetYDPI(300);
  picture.SetTransIndex(bpp == 24 ? -1 : 4);
  return picture;
}

std::string AsLetters(const CxImage& picture) {
  std::string text;
  for (uint32_t y = picture.GetHeight(); y-- > 0;) {
    for (uint32_t x = 0; x < picture.GetWidth(); ++x) {
      const uint8_t index = picture.GetBpp() == 24 ? picture.GetPixelColor(x, y).blue : picture.GetPixelIndex(x, y);
      // Without an alpha channel every pixel counts as 255, which is no multiple of 10, so each
      // nonzero index becomes "?".
      const uint8_t alpha = picture.AlphaIsValid() ? *picture.AlphaGetPointer(x, y) : 255;
      if (alpha == 0) {
        text += '~';
      } else if (index == 0) {
        text += '.';
      } else {
        // The product is an int and does not wrap: index 3 with alpha 30 gives "C", while an index
        // above 25 can never match.
        text += alpha == 10 * index ? static_cast<char>('A' + index - 1) : '?';
      }
    }
    if (y > 0) text += '/';
  }
  return text;
}

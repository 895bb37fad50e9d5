#pragma once
// Small pictures whose pixels are letters, so that a test can state where every pixel
// ends up after a turn, a crop or a canvas as a short text ("ABC/DEF").
#include <cstdint>
#include <string>

#include "imaging/picture/CxImage.h"

// A picture whose pixels are the letters "ABC..." as stored, top row first and left to
// right (3 x 2 by default: "ABC/DEF"): index i + 1 for letter i (as the blue value at
// 24 bits, with a palette of entry i = (i, 2i, 3i, 4i) below), alpha 10 times the index,
// 72 x 300 dpi, transparent index 4 for palette pictures. At most 15 letters.
CxImage Letters(uint32_t bpp, uint32_t width = 3, uint32_t height = 2);

// The picture as letters, top row first, rows separated by "/": "?" where the alpha does
// not follow the letter, "." for index 0 (a pixel of no letter), "~" where the pixel is
// fully transparent.
std::string AsLetters(const CxImage& picture);

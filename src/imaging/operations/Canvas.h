#pragma once
// Putting a picture on a canvas of a given size: the letterbox that shops and galleries
// ask for, where every output has exactly the same size whatever the picture's shape.
#include <cstdint>
#include <optional>

#include "imaging/picture/CxImage.h"

namespace imaging {

// Makes `picture` a canvas of `width` x `height` with the picture in its middle (the odd
// pixel of room on the right or at the bottom); the room around it takes `colour`, or
// is transparent when there is none (the picture gets an alpha plane). A picture larger
// than the canvas on a side loses the same amount on both ends of it. Palette pictures
// stay palette pictures when the colour is one of their entries (or transparent through
// their transparent index); otherwise they become true colour. False, with the picture
// unchanged, for an empty picture or size, or when there is no memory.
bool PlaceOnCanvas(CxImage& picture, uint32_t width, uint32_t height, std::optional<RgbQuad> colour);

}  // namespace imaging

#pragma once
// The steps that give each output its shape. A file takes them in this order (see
// WriteOutput): upright (Load), TurnAndCrop, the resize (fit, fill or exact size), the
// effects, CutToBox for a fill, PadToCanvas, the resolution, the colour depth, and the
// size limit when it is encoded. Each answers false with a reason in `reason`.
#include <string>

#include "engine/ConversionOptions.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/picture/CxImage.h"

// Turns the picture clockwise as asked, then crops it to the shape (placed by the
// anchor) or the region asked, so that the resize box means the picture as it ends up.
// Fails when the region lies wholly outside the picture.
bool TurnAndCrop(const ConversionOptions& options, CxImage& picture, std::string& reason);

// After a resize that fills the box: cuts the picture to the box, placed by the anchor;
// a box side of 0 or less is the picture's own. Nothing to do for the other resize types.
bool CutToBox(const ConversionOptions& options, const ImageFormat& output, CxImage& picture, std::string& reason);

// When asked: the picture in the middle of a canvas of the resize box (at most the
// format's largest side) in the canvas colour, or transparent.
bool PadToCanvas(const ConversionOptions& options, const ImageFormat& output, CxImage& picture, std::string& reason);

// The resolution asked, in both directions; the source's when none is.
void SetResolution(const ConversionOptions& options, CxImage& picture);

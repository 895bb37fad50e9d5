#pragma once
// Pictures bound for files that hold no colour profile: their colours are shown as sRGB
// by every viewer, so pixels described by another profile are converted to sRGB first.
#include "imaging/picture/CxImage.h"

namespace imaging {

// Converts the pixels from the picture's colour profile to sRGB (perceptual intent with
// black point compensation) and drops the profile. Colour pictures are converted pixel
// by pixel, palette pictures through their palette, grey pictures with a grey profile
// stay grey (sRGB's tone curve); the alpha plane is left as it is. Without a profile,
// with one that already describes sRGB, or with one that describes another kind of
// pixels (grey against colour), the pixels stay as they are.
void ConvertToSrgb(CxImage& picture);

}  // namespace imaging

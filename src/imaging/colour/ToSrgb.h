#pragma once
// Pictures bound for files that cannot hold their colour profile: a file without a profile
// is shown as sRGB by every viewer, so pixels described by another profile are converted to
// sRGB first.
#include <cstdint>

#include "imaging/picture/CxImage.h"

namespace imaging {

class TransformCache;

// Converts the pixels from the picture's colour profile to sRGB (perceptual intent with
// black point compensation) and drops the profile. Colour pictures are converted pixel
// by pixel, palette pictures through their palette; grey pixels stay grey with sRGB's
// tone curve, whether a grey profile describes them or an RGB one (red, green and blue
// alike): the grey ramp, grey palettes and 24-bit grey pixels under a grey profile. The
// alpha plane is left as it is. Without a profile, with one that already describes sRGB,
// or with a grey one over colours, the pixels stay as they are.
// The transforms come from a cache the whole program shares.
void ConvertToSrgb(CxImage& picture);

// The same through the transforms `cache` keeps.
void ConvertToSrgb(CxImage& picture, TransformCache& cache);

// How many transforms the shared cache has built.
uint64_t SrgbTransformsBuilt();

}  // namespace imaging

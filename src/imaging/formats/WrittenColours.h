#pragma once
// How a picture's colours reach a file: with the picture's colour profile where the file
// can hold it and it describes what the writer stores (grey levels or colours), otherwise
// as sRGB pixels, which is how a file without a profile is shown. Save decides it for
// every file it writes; the conversion asks before it edits the picture.
#include <cstdint>
#include <span>

class CxImage;
struct ImageFormat;

namespace imaging {

// The picture's profile when `format` holds one and the profile describes what the
// writer stores for this picture; empty otherwise.
std::span<const uint8_t> ProfileToWrite(const CxImage& picture, const ImageFormat& format);

// True when the picture carries a profile that the file will not: its pixels are to be
// converted to sRGB before the writer gets them.
bool NeedsSrgbPixels(const CxImage& picture, const ImageFormat& format);

// True when a conversion to `format` is to make the picture sRGB before it resizes,
// reduces the depth and applies the effects, rather than leave it to Save. For formats
// that hold no profile: the quantizer then picks its palette from the colours the file
// shows, and a palette made of other numbers would not keep them. For pictures made grey
// (`madeGrey`) under an RGB profile: the grey level weighs red, green and blue as sRGB's
// primaries ask, so the grey of other primaries' numbers would not be the picture's
// lightness.
bool SrgbBeforeEditing(const CxImage& picture, const ImageFormat& format, bool madeGrey);

}  // namespace imaging

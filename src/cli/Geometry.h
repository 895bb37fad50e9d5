#pragma once
// ImageMagick-style resize geometry: "N%" percentage, "WxH!" exact size, "W" or "Wx"
// fixed width, "xH" fixed height, "WxH" best fit, "WxH^" fill (cover the box, then cut
// to it), "none"; a final ">" (as in "1920x1080>") asks to shrink only.
#include <string>

#include "cli/CommandLine.h"

// False when `text` is not a geometry, or a number is outside 1..kMaxGeometryValue.
bool ParseGeometry(const std::wstring& text, ResizeChoice& choice);

// The window's size boxes offer the same range.
constexpr int32_t kMaxGeometryValue = 10000;

#pragma once
// The colour profile (ICC) a picture carries from its source file to its output files.
// Only well-formed profiles of RGB or grey data travel: the pixels of other colour
// spaces (CMYK, Lab) are converted on reading, so their profile no longer fits them.
// Load drops any other profile a reader found; Save decides where one is written
// (imaging/formats/WrittenColours.h).
#include <cstddef>
#include <cstdint>
#include <span>

namespace imaging {

// Profiles above this size are not kept (no real profile comes near it; it is also the
// most that libpng takes into a PNG file).
inline constexpr size_t kMaxIccProfileBytes = 8000000;

// True when `profile` is well formed (header, size, signature, tag table inside the
// profile, a device profile with an XYZ or Lab connection space) and describes RGB or
// grey data.
bool IccProfileUsable(std::span<const uint8_t> profile);

// The kind of data a file stores, which a profile written with it has to describe: grey
// levels, or colours (RGB samples, the YUV samples made from them, or a palette of RGB
// colours).
enum class PixelKind : uint8_t { Grey, Colour };

// True when `profile` is not empty, not above the largest size kept, and describes data
// of `kind`: an RGB profile colours, a grey profile grey levels.
bool IccProfileDescribes(std::span<const uint8_t> profile, PixelKind kind);

}  // namespace imaging

#pragma once
// Size limits and failure handling shared by our own decoders. Sizes come from hostile
// files, so every picture is checked against fixed limits and against what the file
// can plausibly hold before anything is allocated.
#include <cstdint>
#include <string>

#include "imaging/CxImage.h"

namespace codecs {

// At most 2^28 pixels (768 MiB at 24 bits): far beyond any real picture, small enough
// that no 32-bit size overflows.
inline constexpr uint64_t kMaxPixels = uint64_t{1} << 28;
// Run-length and LZW streams expand by at most a few thousand pixels per byte (GIF's
// LZW peaks near 2730); a smaller picture than this is always allowed.
inline constexpr uint64_t kMaxPixelsPerCompressedByte = 4096;
inline constexpr uint64_t kCompressedAllowance = uint64_t{1} << 16;

// Empties the picture, keeps `reason` as its last error and answers false.
bool DecodeFailure(CxImage& image, const std::string& reason);
// "<format>: file is truncated".
bool Truncated(CxImage& image, const char* format);

// Both sides above zero and at most kMaxPixels in all; otherwise false with a reason.
// Decoders check this before anything that depends on the size.
bool CheckPictureSize(CxImage& image, const char* format, uint64_t width, uint64_t height);

// Creates the decoded picture after checking its size (CheckPictureSize), with the
// defaults a file may override: 96 dpi, no transparency.
bool CreateDecodedPicture(CxImage& image, const char* format, uint64_t width, uint64_t height, uint32_t bpp,
                          uint32_t type);

// True when a compressed stream of `streamBytes` can plausibly expand to `pixels`.
bool PlausibleCompressed(uint64_t pixels, uint64_t streamBytes);

// Encoders: false with "null image!!!" for an empty picture.
bool RequirePicture(const CxImage& image, std::string& error);

}  // namespace codecs

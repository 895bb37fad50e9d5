/*
 * Size refusals end in one DecodeFailure overload, which empties the picture, records the reason
 * and returns false, so a decoder can return the check's result directly. The checks build on each
 * other: CheckPictureSize runs first and guarantees non-zero sides and a product within
 * kMaxPixels, which the frame, creation and claimed-size checks rely on. The plausibility rules
 * are plain arithmetic and touch no picture.
 */
#include "imaging/formats/common/DecodeLimits.h"

namespace codecs {

bool DecodeFailure(CxImage& image, const std::string& reason) { return DecodeFailure(image, ImageError::Damaged, reason); }

bool DecodeFailure(CxImage& image, ImageError code, const std::string& reason) {
  image.Destroy();
  image.SetLastError(code, reason);
  return false;
}

bool Truncated(CxImage& image, const char* format) {
  return DecodeFailure(image, ImageError::Truncated, std::string(format) + ": " + ImageErrorText(ImageError::Truncated));
}

bool CheckPictureSize(CxImage& image, const char* format, uint64_t width, uint64_t height) {
  if (width == 0 || height == 0) {
    return DecodeFailure(image, std::string(format) + ": width and height must be greater than zero");
  }
  // Each side is tested alone first, so the product is at most 2^56 and cannot wrap 64 bits. 20000
  // x 20000 gives 400,000,000, above 268,435,456, and is refused.
  if (width > kMaxPixels || height > kMaxPixels || width * height > kMaxPixels) {
    return DecodeFailure(image, ImageError::TooLarge,
                         std::string(format) + ": picture size " + std::to_string(width) + " x " +
                             std::to_string(height) + " is too large");
  }
  return true;
}

bool CheckFramesSize(CxImage& image, const char* format, uint64_t width, uint64_t height, uint64_t frames) {
  if (!CheckPictureSize(image, format, width, height)) return false;
  // Dividing the limit instead of multiplying the frames keeps a huge frame count from
  // overflowing; the size check above rules out a zero divisor. At 1000 x 1000, 268 frames pass
  // and 269 are refused.
  if (frames > kMaxPixels / (width * height)) {
    return DecodeFailure(image, std::string(format) + ": " + std::to_string(frames) + " frames of " +
                                    std::to_string(width) + " x " + std::to_string(height) + " are too large");
  }
  return true;
}

bool CreateDecodedPicture(CxImage& image, const char* format, uint64_t width, uint64_t height, uint32_t bpp,
                          uint32_t type, CxImage::Rows rows) {
  if (!CheckPictureSize(image, format, width, height)) return false;
  // The casts lose nothing, since both sides are at most 2^28 here.
  if (!image.Create(static_cast<uint32_t>(width), static_cast<uint32_t>(height), bpp, type, rows)) {
    image.Destroy();
    return false;  // Create keeps its own reason
  }
  image.SetXDPI(96);
  image.SetYDPI(96);
  image.SetTransIndex(-1);
  image.SetTransColor(RgbQuad{});
  image.AlphaPaletteEnable(false);
  return true;
}

bool PlausibleExpansion(uint64_t decoded, uint64_t streamBytes, uint64_t maxPerByte) {
  if (decoded <= kCompressedAllowance) return true;
  // The division rounds down, in the file's favour: 100,000 units at 64 per byte need 1562 bytes,
  // not 1563. `maxPerByte` must not be zero.
  return streamBytes >= decoded / maxPerByte;
}

bool PlausibleCompressed(uint64_t pixels, uint64_t streamBytes) {
  return PlausibleExpansion(pixels, streamBytes, kMaxPixelsPerCompressedByte);
}

bool CheckClaimedSize(CxImage& image, const char* format, uint64_t width, uint64_t height, uint64_t decoded,
                      uint64_t streamBytes, uint64_t maxPerByte) {
  if (!CheckPictureSize(image, format, width, height)) return false;
  if (PlausibleExpansion(decoded, streamBytes, maxPerByte)) return true;
  return DecodeFailure(image, ImageError::TooLarge,
                       std::string(format) + ": picture size " + std::to_string(width) + " x " +
                           std::to_string(height) + " does not fit the file's " + std::to_string(streamBytes) +
                           " bytes of data");
}

bool RequirePicture(const CxImage& image, std::string& error) {
  if (image.IsValid()) return true;
  error = ImageErrorText(ImageError::NoPicture);
  return false;
}

}  // namespace codecs

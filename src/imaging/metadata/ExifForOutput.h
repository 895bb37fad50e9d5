#pragma once
// The EXIF block a written file carries: the source's block with the values that
// described the source picture made to describe the written one, patched where they
// stand so that every other byte (maker notes, whose offsets often count from the start
// of the block, included) stays as it was.
#include <cstdint>
#include <span>
#include <vector>

namespace imaging {

struct WrittenPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t xDpi = 96;
  int32_t yDpi = 96;
  // The EXIF orientation of the written rows: 1 for pixels turned upright, the source's
  // own for a JPEG carried as its stored data.
  uint8_t orientation = 1;
};

// The orientation of the written rows, PixelXDimension/PixelYDimension and the
// resolution of the written picture, and no thumbnail directory (it shows the source).
// Without `keepLocation` the GPS directory goes too, its bytes cleared. Empty when the
// block is not a readable TIFF structure.
std::vector<uint8_t> ExifForOutput(std::span<const uint8_t> exif, const WrittenPicture& picture, bool keepLocation);

}  // namespace imaging

/*
 * Turns the current TIFF page into interleaved 8-bit samples. The page's tags are first condensed
 * into a layout, which refuses what the unpacking cannot handle; the output is sized after that.
 * libtiff then decodes one strip or tile at a time into a reused buffer, whose rows are unpacked
 * and scattered to their pixels. Separate planes take the same path, with one channel per block
 * and the plane number as the offset inside the pixel. A block that fails ends the read and leaves
 * the output partly filled.
 */
#include "imaging/formats/tiff/TiffSamples.h"

#include <algorithm>
#include <cstring>

namespace codecs {
namespace {

constexpr uint32_t kMaxChannels = 16;

// planeChannels times planes is the page's channel count: RGB is 3 times 1 when contiguous, 1
// times 3 when separate.
struct SampleLayout {
  uint32_t bits = 0;
  bool floating = false;
  uint32_t planeChannels = 0;  // channels stored together: all, or one per plane
  uint32_t planes = 0;
};

// Unpacks one row of `count` samples of the layout's depth (most significant bit first,
// as libtiff hands them out; 16-bit and float samples already in the machine's order).
void UnpackRow(const uint8_t* row, const SampleLayout& layout, uint32_t count, uint8_t* out) {
  if (layout.floating) {
    for (uint32_t i = 0; i < count; ++i) {
      float value = 0;
      std::memcpy(&value, row + 4 * size_t{i}, 4);
      // NaN fails both comparisons and becomes 0.
      const float clamped = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
      // Adding 0.5 makes the cast round: a sample of 0.5 gives 127.5, then 128.
      out[i] = static_cast<uint8_t>(clamped * 255.0f + 0.5f);
    }
    return;
  }
  if (layout.bits == 16) {
    for (uint32_t i = 0; i < count; ++i) {
      uint16_t value = 0;
      std::memcpy(&value, row + 2 * size_t{i}, 2);
      out[i] = ScaleSampleTo8Bits(value, 65535);
    }
    return;
  }
  const uint32_t maximum = (1u << layout.bits) - 1;
  uint64_t bit = 0;
  for (uint32_t i = 0; i < count; ++i, bit += layout.bits) {
    // At most 15 bits from any bit position: three bytes hold the sample (the buffers
    // carry two bytes of slack past the last row).
    const uint8_t* bytes = row + bit / 8;
    const uint32_t window = (uint32_t{bytes[0]} << 16) | (uint32_t{bytes[1]} << 8) | bytes[2];
    // With 12-bit samples, sample 1 starts at bit 12: its window begins at byte 1, bit 4, and a
    // shift of 24 - 4 - 12 = 8 brings its last bit to the bottom.
    const uint32_t value = (window >> (24 - bit % 8 - layout.bits)) & maximum;
    out[i] = layout.bits == 8 ? static_cast<uint8_t>(value) : ScaleSampleTo8Bits(value, maximum);
  }
}

bool DescribeLayout(TIFF* tiff, SampleLayout& layout, uint32_t channels, std::string& reason) {
  uint16_t bits = 1;
  uint16_t format = SAMPLEFORMAT_UINT;
  uint16_t planar = PLANARCONFIG_CONTIG;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  layout.bits = bits;
  layout.floating = format == SAMPLEFORMAT_IEEEFP;
  // Floats must have 32 bits and unsigned integers 1 to 16, the widths UnpackRow has branches for.
  if (layout.floating ? bits != 32 : format != SAMPLEFORMAT_UINT || bits < 1 || bits > 16) {
    reason = "TIFF: cannot read " + std::to_string(bits) + "-bit " +
             (layout.floating ? "floating-point " : format == SAMPLEFORMAT_UINT ? "" : "signed ") + "samples";
    return false;
  }
  if (channels == 0 || channels > kMaxChannels) {
    reason = "TIFF: cannot read pages of " + std::to_string(channels) + " samples per pixel";
    return false;
  }
  // A single channel is laid out alike in both arrangements, so it counts as contiguous.
  const bool separate = planar == PLANARCONFIG_SEPARATE && channels > 1;
  layout.planeChannels = separate ? 1 : channels;
  layout.planes = separate ? channels : 1;
  return true;
}

// Copies a block of `rows` rows of `columns` pixels, stored with `rowBytes` per row, into
// the samples at (left, top) for the channels of `plane`.
void StoreBlock(const std::vector<uint8_t>& block, size_t rowBytes, uint32_t left, uint32_t top, uint32_t columns,
                uint32_t rows, const SampleLayout& layout, uint32_t plane, TiffSamples& samples) {
  std::vector<uint8_t> unpacked(size_t{columns} * layout.planeChannels);
  // A tile may reach past the right edge: at width 100, a 64-pixel tile at left 64 shows 36
  // columns. left must be below the width, or the subtraction wraps.
  const uint32_t visible = std::min(columns, samples.width - left);
  for (uint32_t r = 0; r < rows && top + r < samples.height; ++r) {
    UnpackRow(block.data() + r * rowBytes, layout, columns * layout.planeChannels, unpacked.data());
    // Plane 2 of separate RGB starts at byte 2 and moves on three bytes per pixel; contiguous
    // samples come as plane 0.
    uint8_t* target = samples.values.data() + (size_t{top + r} * samples.width + left) * samples.channels + plane;
    for (uint32_t x = 0; x < visible; ++x) {
      for (uint32_t c = 0; c < layout.planeChannels; ++c) target[size_t{x} * samples.channels + c] = unpacked[size_t{x} * layout.planeChannels + c];
    }
  }
}

bool ReadStrips(TIFF* tiff, const SampleLayout& layout, TiffSamples& samples, std::string& reason) {
  uint32_t rowsPerStrip = samples.height;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  // libtiff's default is the largest 32-bit number, meaning one strip for the whole page;
  // unclamped, it would wrap the sum below. The height must be at least 1 to keep the bounds in
  // order.
  rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, samples.height);
  const uint32_t stripsPerPlane = (samples.height + rowsPerStrip - 1) / rowsPerStrip;
  // Rows start on a whole byte: 3 single-channel pixels of 12 bits are 36 bits, stored in 5 bytes.
  const size_t rowBytes = (uint64_t{samples.width} * layout.planeChannels * layout.bits + 7) / 8;
  std::vector<uint8_t> strip(rowBytes * rowsPerStrip + 2);  // two bytes of slack for unpacking
  for (uint32_t plane = 0; plane < layout.planes; ++plane) {
    for (uint32_t s = 0; s < stripsPerPlane; ++s) {
      const uint32_t top = s * rowsPerStrip;
      const uint32_t rows = std::min(rowsPerStrip, samples.height - top);
      const tmsize_t wanted = static_cast<tmsize_t>(rowBytes * rows);
      // Strips are numbered plane after plane: 100 rows in strips of 32 make 4 per plane, so strip
      // 2 of plane 1 is number 6. The last one holds 4 rows, hence the smaller size asked for.
      if (TIFFReadEncodedStrip(tiff, plane * stripsPerPlane + s, strip.data(), wanted) < wanted) {
        reason = "TIFF: cannot read strip " + std::to_string(plane * stripsPerPlane + s);
        return false;
      }
      StoreBlock(strip, rowBytes, 0, top, samples.width, rows, layout, plane, samples);
    }
  }
  return true;
}

bool ReadTiles(TIFF* tiff, const SampleLayout& layout, TiffSamples& samples, std::string& reason) {
  uint32_t tileWidth = 0;
  uint32_t tileHeight = 0;
  TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
  TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
  // A missing tag leaves its 0 in place, and a step of 0 would keep the loops below from ending.
  if (tileWidth == 0 || tileHeight == 0) {
    reason = "TIFF: tiles of no size";
    return false;
  }
  const size_t rowBytes = (uint64_t{tileWidth} * layout.planeChannels * layout.bits + 7) / 8;
  // Edge tiles are stored at full size, so the whole tile is asked for and StoreBlock drops what
  // lies outside the page.
  const tmsize_t tileBytes = static_cast<tmsize_t>(rowBytes * tileHeight);
  std::vector<uint8_t> tile(static_cast<size_t>(tileBytes) + 2);
  for (uint32_t plane = 0; plane < layout.planes; ++plane) {
    for (uint32_t top = 0; top < samples.height; top += tileHeight) {
      for (uint32_t left = 0; left < samples.width; left += tileWidth) {
        const uint32_t number = TIFFComputeTile(tiff, left, top, 0, static_cast<uint16_t>(plane));
        if (TIFFReadEncodedTile(tiff, number, tile.data(), tileBytes) < tileBytes) {
          reason = "TIFF: cannot read tile " + std::to_string(number);
          return false;
        }
        StoreBlock(tile, rowBytes, left, top, tileWidth, tileHeight, layout, plane, samples);
      }
    }
  }
  return true;
}

}  // namespace

bool ReadTiffSamples(TIFF* tiff, TiffSamples& samples, std::string& reason) {
  uint16_t channels = 1;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &samples.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &samples.height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &channels);
  SampleLayout layout;
  if (!DescribeLayout(tiff, layout, channels, reason)) return false;
  samples.channels = channels;
  samples.values.assign(size_t{samples.width} * samples.height * channels, 0);
  return TIFFIsTiled(tiff) ? ReadTiles(tiff, layout, samples, reason) : ReadStrips(tiff, layout, samples, reason);
}

}  // namespace codecs

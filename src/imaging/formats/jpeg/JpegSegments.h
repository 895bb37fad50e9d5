#pragma once
// The marker structure of a JPEG file, segment by segment from the start of image to its
// end, and the same stream rebuilt with other metadata: what goes into a JPEG XL file as
// DCT data when the metadata choice takes something out.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "imaging/metadata/PictureMetadata.h"

namespace codecs {

inline constexpr uint8_t kJpegStartOfScan = 0xDA;
inline constexpr uint8_t kJpegEndOfImage = 0xD9;

struct JpegSegment {
  uint8_t marker = 0;
  // The segment as it stands, from the 0xFF before its marker (fill bytes left out); a
  // start of scan runs on to the end of the entropy-coded data after it.
  std::span<const uint8_t> bytes;
  // What follows the length field; empty for markers without one.
  std::span<const uint8_t> data;
};

class JpegSegmentReader {
 public:
  explicit JpegSegmentReader(std::span<const uint8_t> file) : file_(file) {}

  // The next segment, the start of image first; nothing after the end of image, or where
  // the bytes break the structure (a segment or scan cut short, no marker where one must
  // be), which a file cut short does.
  std::optional<JpegSegment> Next();
  // True once the end of image has been read.
  bool Ended() const { return ended_; }

 private:
  std::optional<JpegSegment> Broken();
  // The end of the entropy-coded data from `position`: the next marker that is not a
  // restart; 0 when the file ends first.
  size_t EndOfScanData(size_t position) const;

  std::span<const uint8_t> file_;
  size_t position_ = 0;
  bool ended_ = false;
  bool broken_ = false;
};

// The JPEG stream of `file` with `metadata` in place of its own. The EXIF, XMP and
// Photoshop segments give way to `metadata`'s blocks, each where the first of its kind
// stood; every other application segment and every comment goes, except those decoding
// needs (JFIF, the colour profile's chunks, Adobe's colour transform), and so does
// anything after the end of image. The segments of the coded picture stay byte for byte.
// Nothing when the file's structure cannot be followed to its end.
std::optional<std::vector<uint8_t>> JpegWithMetadata(std::span<const uint8_t> file, const PictureMetadata& metadata);

}  // namespace codecs

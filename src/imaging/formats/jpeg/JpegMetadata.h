#pragma once
// The metadata segments of JPEG files: APP1 "Exif\0\0" (EXIF), APP1 with Adobe's XMP
// namespace (XMP) and APP13 "Photoshop 3.0\0" (IPTC in image resource 0x0404).
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include <jpeglib.h>

#include "imaging/metadata/PictureMetadata.h"

namespace codecs {

// What an application segment (APP0 to APP15) holds, told by its marker and the
// identifier its data starts with.
enum class JpegAppSegment {
  kJfif,        // APP0 "JFIF\0": density and version
  kExif,        // APP1 "Exif\0\0"
  kXmp,         // APP1 with the XMP namespace
  kIccProfile,  // APP2 "ICC_PROFILE\0": one chunk of the colour profile
  kPhotoshop,   // APP13 "Photoshop 3.0\0": image resources, IPTC among them
  kAdobe,       // APP14 "Adobe": how the colour channels were transformed
  kOther,
};
JpegAppSegment KindOfAppSegment(int marker, std::span<const uint8_t> data);

// Asks libjpeg to keep the segments ReadJpegMetadata looks at.
void KeepMetadataMarkers(jpeg_decompress_struct& cinfo);
// The first EXIF and XMP segments and the IPTC records of the Photoshop segments.
PictureMetadata ReadJpegMetadata(const jpeg_decompress_struct& cinfo);

// The data (identifier and block) of the segment of `kind` (kExif, kXmp or kPhotoshop)
// that carries `metadata`'s block; empty when the block is empty or too large for one
// segment.
std::vector<uint8_t> MetadataSegmentData(JpegAppSegment kind, const PictureMetadata& metadata);

// Right after the JFIF header: EXIF, then XMP.
void WriteExifAndXmp(jpeg_compress_struct& cinfo, const PictureMetadata& metadata);
// After the colour profile: IPTC as a Photoshop resource.
void WriteIptc(jpeg_compress_struct& cinfo, const PictureMetadata& metadata);

}  // namespace codecs

#pragma once
// The metadata segments of JPEG files: APP1 "Exif\0\0" (EXIF), APP1 with Adobe's XMP
// namespace (XMP) and APP13 "Photoshop 3.0\0" (IPTC in image resource 0x0404).
#include <cstdio>

#include <jpeglib.h>

#include "imaging/metadata/PictureMetadata.h"

namespace codecs {

// Asks libjpeg to keep the segments ReadJpegMetadata looks at.
void KeepMetadataMarkers(jpeg_decompress_struct& cinfo);
// The first EXIF and XMP segments and the IPTC records of the Photoshop segments.
PictureMetadata ReadJpegMetadata(const jpeg_decompress_struct& cinfo);

// Right after the JFIF header: EXIF, then XMP. A block too large for one segment is left out.
void WriteExifAndXmp(jpeg_compress_struct& cinfo, const PictureMetadata& metadata);
// After the colour profile: IPTC as a Photoshop resource.
void WriteIptc(jpeg_compress_struct& cinfo, const PictureMetadata& metadata);

}  // namespace codecs

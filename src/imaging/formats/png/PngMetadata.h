#pragma once
// The metadata chunks of PNG files: eXIf (EXIF), iTXt "XML:com.adobe.xmp" (XMP), and the
// older text chunks "Raw profile type exif/xmp/iptc" in which some tools store a block
// as a hex dump.
#include <png.h>

#include <cstdint>
#include <span>

#include "imaging/metadata/PictureMetadata.h"
#include "imaging/formats/png/PngChunks.h"

namespace codecs {

// What libpng has read into `info` (chunks after the image data included once the end
// has been read).
PictureMetadata ReadPngMetadata(png_structp png, png_infop info);

// The chunk that carries an EXIF block into a file.
PngChunk PngExifChunk(std::span<const uint8_t> exif);

// The chunk that carries an XMP packet into a file: uncompressed iTXt.
PngChunk PngXmpChunk(std::span<const uint8_t> xmp);

}  // namespace codecs

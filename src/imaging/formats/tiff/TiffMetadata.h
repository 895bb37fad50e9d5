#pragma once
// Metadata in TIFF files written by libtiff: the EXIF block's Exif and GPS directories,
// its descriptive IFD0 tags, XMP (tag 700) and IPTC (tag 33723) in the page's own
// directory.
#include <tiffio.h>

#include <cstdint>

#include "imaging/formats/common/MemoryFile.h"
#include "imaging/metadata/PictureMetadata.h"

namespace codecs {

struct TiffMetadataLinks {
  uint32_t exif = 0;  // offsets of the directories the page links to; 0 when none
  uint32_t gps = 0;
};

// The mode the file is opened with: in the byte order of the EXIF block when it has
// directories to carry, since maker notes are written for that order.
const char* TiffWriteMode(const PictureMetadata& metadata);

// Right after the file is opened, when it holds only libtiff's header: the EXIF block
// behind the header, every byte at the offset it has in the block, so that the Exif,
// interoperability and GPS directories keep each entry's type and value bytes and the
// offsets maker notes hold inside themselves still point where they did. libtiff
// appends everything it writes after it. Gives the offsets of the directories the page
// links to; false when the file cannot grow.
bool PlaceExifBlock(MemoryFile& file, const PictureMetadata& metadata, TiffMetadataLinks& links);

// In the page's directory: the links, the camera's descriptive tags, XMP and IPTC.
bool SetPageMetadata(TIFF* tiff, const PictureMetadata& metadata, const TiffMetadataLinks& links);

}  // namespace codecs

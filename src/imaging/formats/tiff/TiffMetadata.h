#pragma once
// Metadata in TIFF files written by libtiff: the EXIF block's Exif and GPS directories as
// libtiff's custom directories, its descriptive IFD0 tags, XMP (tag 700) and IPTC (tag
// 33723) in the page's own directory.
#include <tiffio.h>

#include <cstdint>

#include "imaging/metadata/PictureMetadata.h"

namespace codecs {

struct TiffMetadataLinks {
  uint64_t exif = 0;  // offsets of the directories written; 0 when none
  uint64_t gps = 0;
};

// Before the page's directory is begun: writes the Exif and GPS directories, each entry
// as libtiff knows the tag (tags it does not know are left out), and gives their offsets.
// Leaves a fresh directory for the page. False when libtiff fails.
bool WriteExifDirectories(TIFF* tiff, const PictureMetadata& metadata, TiffMetadataLinks& links);

// In the page's directory: the links, the camera's descriptive tags, XMP and IPTC.
bool SetPageMetadata(TIFF* tiff, const PictureMetadata& metadata, const TiffMetadataLinks& links);

}  // namespace codecs

#pragma once
// The metadata of a TIFF file, which keeps it in the file's own first directory: the
// photo's descriptive tags and the Exif and GPS directories IFD0 links to, tag 700 (XMP)
// and tag 33723 (IPTC records).
#include <cstdint>
#include <span>

#include "imaging/metadata/PictureMetadata.h"

namespace imaging {

// The EXIF block is made anew from the file's directories: the descriptive tags of IFD0
// and the Exif, interoperability and GPS directories, each value copied as it is. Values
// outside the file and directories that loop are left out.
PictureMetadata TiffFileMetadata(std::span<const uint8_t> file);

}  // namespace imaging

#pragma once
// The metadata of a TIFF file, which keeps it in the file's own first directory: the
// photo's descriptive tags and the Exif and GPS directories IFD0 links to, tag 700 (XMP)
// and tag 33723 (IPTC records).
#include <cstdint>
#include <span>

#include "imaging/metadata/PictureMetadata.h"

namespace imaging {

// What IFD0 of a photo says about it besides the pixel layout: description, make, model,
// orientation, resolution, software, date, artist and copyright. A written page has
// orientation and resolution of its own and takes the others, which are text.
inline constexpr uint16_t kTiffPhotoTags[] = {270, 271, 272, 274, 282, 283, 296, 305, 306, 315, 33432};

// The EXIF block is made from the file's directories: the descriptive tags of IFD0 and
// the Exif, interoperability and GPS directories, each value copied as it is, at the
// offset it has in the file when they all lie near its start (maker notes depend on
// it), laid out anew otherwise. Values outside the file and directories that loop are
// left out.
PictureMetadata TiffFileMetadata(std::span<const uint8_t> file);

}  // namespace imaging

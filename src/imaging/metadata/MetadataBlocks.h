#pragma once
// The metadata blocks on their way through the program: checked once after reading, and
// prepared for each written file from what its format holds and what the user chose.
#include "imaging/metadata/PictureMetadata.h"
#include "imaging/formats/SaveOptions.h"
#include "imaging/metadata/ExifFacts.h"
#include "imaging/metadata/ExifForOutput.h"

namespace imaging {

// The blocks a reader found that can be read: EXIF without its "Exif\0\0" marker; a
// damaged block is dropped and never fails the picture. `exif` receives what the EXIF
// block states, from the same reading that judged it.
PictureMetadata ReadableMetadata(PictureMetadata found, ExifFacts& exif);

// The blocks a file of a format holding `kinds` carries for `picture` under `policy`.
PictureMetadata MetadataForOutput(const PictureMetadata& source, const MetadataKinds& kinds,
                                  const WrittenPicture& picture, MetadataPolicy policy);

}  // namespace imaging

#pragma once
// What Save hands a writer besides the pixels: the colour profile and the metadata the
// output file is to carry and the quality to encode at, already decided from the picture,
// what the format can hold and the save options. A writer writes what it is given and
// decides nothing about it.
#include <cstdint>
#include <span>

#include "imaging/metadata/PictureMetadata.h"
#include "imaging/formats/SaveOptions.h"

class CxImage;
struct ImageFormat;

struct EncodeExtras {
  // A profile that describes what the writer stores for the picture; empty when the file
  // is to carry none.
  std::span<const uint8_t> iccProfile;
  // The blocks to write, prepared for the written picture; an empty block is left out.
  PictureMetadata metadata;
  // The quality a lossy writer encodes at, from the save options.
  uint8_t quality = kDefaultSaveQuality;
};

// The extras for writing `image` as `format`.
EncodeExtras ExtrasFor(const CxImage& image, const ImageFormat& format, const SaveOptions& options);

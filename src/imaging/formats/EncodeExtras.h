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
  // A usable RGB or grey profile (Load keeps no other); empty when the file carries none.
  std::span<const uint8_t> iccProfile;
  // The blocks to write, prepared for the written picture; an empty block is left out.
  PictureMetadata metadata;
  // The quality a lossy writer encodes at, from the save options.
  uint8_t quality = kDefaultSaveQuality;

  // The profile for a file that stores `colourPixels` (RGB data for colour and palette
  // files) or grey ones; empty when the profile describes the other kind.
  std::span<const uint8_t> ProfileFor(bool colourPixels) const;
};

// The extras for writing `image` as `format`.
EncodeExtras ExtrasFor(const CxImage& image, const ImageFormat& format, const SaveOptions& options);

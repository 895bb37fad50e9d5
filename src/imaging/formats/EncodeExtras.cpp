/*
 * Gathers the picture's profile, its metadata and the save quality into one bundle, leaving the
 * first two choices to the imaging helpers.
 */
#include "imaging/formats/EncodeExtras.h"

#include "imaging/picture/CxImage.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/WrittenColours.h"
#include "imaging/metadata/MetadataBlocks.h"

EncodeExtras ExtrasFor(const CxImage& image, const ImageFormat& format, const SaveOptions& options) {
  EncodeExtras extras;
  // Only a view: the bytes behind it must outlive the returned extras.
  extras.iccProfile = imaging::ProfileToWrite(image, format);
  const imaging::WrittenPicture written{image.GetWidth(), image.GetHeight(), image.GetXDPI(), image.GetYDPI()};
  extras.metadata = imaging::MetadataForOutput(image.GetMetadata(), format.carriesMetadata, written, options.metadata);
  extras.quality = options.quality;
  return extras;
}

#include "imaging/formats/EncodeExtras.h"

#include "imaging/picture/CxImage.h"
#include "imaging/colour/IccProfile.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/metadata/MetadataBlocks.h"

std::span<const uint8_t> EncodeExtras::ProfileFor(bool colourPixels) const {
  if (!imaging::IccProfileFits(iccProfile, colourPixels)) return {};
  return iccProfile;
}

EncodeExtras ExtrasFor(const CxImage& image, const ImageFormat& format, const SaveOptions& options) {
  EncodeExtras extras;
  const std::vector<uint8_t>& profile = image.GetIccProfile();
  if (format.carriesProfile && imaging::IccProfileUsable(profile)) extras.iccProfile = profile;
  const imaging::WrittenPicture written{image.GetWidth(), image.GetHeight(), image.GetXDPI(), image.GetYDPI()};
  extras.metadata = imaging::MetadataForOutput(image.GetMetadata(), format.carriesMetadata, written, options.metadata);
  extras.quality = options.quality;
  return extras;
}

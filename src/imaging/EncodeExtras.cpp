/*
 * Gathers the colour profile and metadata to be stored beside the pixels, as far as the format
 * carries them. ExtrasFor fills the set, and ProfileFor gives out the profile only when it fits
 * the kind of pixels written.
 */
#include "imaging/EncodeExtras.h"

#include "imaging/CxImage.h"
#include "imaging/IccProfile.h"
#include "imaging/ImageFormats.h"

std::span<const uint8_t> EncodeExtras::ProfileFor(bool colourPixels) const {
  if (!imaging::IccProfileFits(iccProfile, colourPixels)) return {};
  return iccProfile;
}

EncodeExtras ExtrasFor(const CxImage& image, const ImageFormat& format, const SaveOptions& options) {
  EncodeExtras extras;
  const std::vector<uint8_t>& profile = image.GetIccProfile();
  if (format.carriesProfile && imaging::IccProfileUsable(profile)) extras.iccProfile = profile;
  // The profile has been taken over by now, so RemoveAll drops the Exif, XMP and IPTC data but not
  // the profile.
  if (options.metadata == MetadataPolicy::RemoveAll) return extras;
  const PictureMetadata& source = image.GetMetadata();
  if (format.carriesMetadata.exif) extras.metadata.exif = source.exif;
  if (format.carriesMetadata.xmp) extras.metadata.xmp = source.xmp;
  if (format.carriesMetadata.iptc) extras.metadata.iptc = source.iptc;
  return extras;
}

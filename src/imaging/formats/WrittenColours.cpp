/*
 * Weighs the picture's profile against what the format can hold and what its writer stores. Both
 * yes-or-no questions test first that the profile is usable, so a picture without a usable one
 * never calls for a conversion.
 */
#include "imaging/formats/WrittenColours.h"

#include <vector>

#include "imaging/picture/CxImage.h"
#include "imaging/colour/IccProfile.h"
#include "imaging/formats/ImageFormats.h"

namespace imaging {

std::span<const uint8_t> ProfileToWrite(const CxImage& picture, const ImageFormat& format) {
  const std::vector<uint8_t>& profile = picture.GetIccProfile();
  if (!format.carriesProfile || !IccProfileUsable(profile) ||
      !IccProfileDescribes(profile, format.storedPixels(picture))) {
    return {};
  }
  return profile;
}

bool NeedsSrgbPixels(const CxImage& picture, const ImageFormat& format) {
  return IccProfileUsable(picture.GetIccProfile()) && ProfileToWrite(picture, format).empty();
}

bool SrgbBeforeEditing(const CxImage& picture, const ImageFormat& format, bool madeGrey) {
  const std::vector<uint8_t>& profile = picture.GetIccProfile();
  if (!IccProfileUsable(profile)) return false;
  // Where the format holds profiles, one that does not describe colours gives false even for a
  // picture made grey.
  return !format.carriesProfile || (madeGrey && IccProfileDescribes(profile, PixelKind::Colour));
}

}  // namespace imaging

/*
 * Makes ICC profiles as bytes in memory for tests: three are built with Little CMS and serialised,
 * one is read from a data file.
 */
#include "TestProfiles.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <string>

#include "TestData.h"
#include "platform/Files.h"

namespace testprofiles {
namespace {

// Takes ownership of `profile` and closes it. The first save, given no buffer, only reports the
// size; the second fills the bytes.
Profile Serialised(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  EXPECT_TRUE(cmsSaveProfileToMem(profile, nullptr, &size));
  Profile bytes(size);
  EXPECT_TRUE(cmsSaveProfileToMem(profile, bytes.data(), &size));
  cmsCloseProfile(profile);
  return bytes;
}

}  // namespace

Profile Srgb() { return Serialised(cmsCreate_sRGBProfile()); }

Profile LinearGrey() {
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  Profile bytes = Serialised(cmsCreateGrayProfile(cmsD50_xyY(), linear));
  // Closing the profile does not free the curve, which still belongs to this function.
  cmsFreeToneCurve(linear);
  return bytes;
}

Profile LinearRgb() {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  // All three channels share one curve, so it is freed once.
  cmsToneCurve* curves[3] = {linear, linear, linear};
  Profile bytes = Serialised(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(linear);
  return bytes;
}

Profile AdobeLike() {
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(TestDataFile(L"imaging/profile/adobe-like.icc"), bytes));
  return {bytes.begin(), bytes.end()};
}

}  // namespace testprofiles

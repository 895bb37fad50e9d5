#include "imaging/colour/ToSrgb.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/colour/LcmsObjects.h"

namespace imaging {
namespace {

using Profile = LcmsProfile;
using Transform = LcmsTransform;
using Curve = LcmsCurve;

// A profile whose colorants lie this close to sRGB's (a few units in the fourth decimal
// is how far published sRGB profiles differ) and whose curves stay within half a step
// of 8-bit data of sRGB's is sRGB: converting through it could only add rounding.
constexpr double kColorantTolerance = 0.0025;
constexpr double kCurveTolerance = 0.5 / 255;

Curve SrgbCurve() { return Curve(cmsBuildParametricToneCurve(nullptr, 4, kSrgbCurveParameters)); }

// True when `curve` followed by sRGB's inverse curve leaves every 8-bit level in place.
bool CurveIsSrgb(const cmsToneCurve* curve, const cmsToneCurve* srgbInverse) {
  if (curve == nullptr) return false;
  for (int level = 0; level < 256; ++level) {
    const float input = static_cast<float>(level) / 255;
    const float output = cmsEvalToneCurveFloat(srgbInverse, cmsEvalToneCurveFloat(curve, input));
    if (std::fabs(output - input) > kCurveTolerance) return false;
  }
  return true;
}

bool ColorantIsSrgb(cmsHPROFILE profile, cmsHPROFILE srgb, cmsTagSignature tag) {
  const auto* colorant = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tag));
  const auto* expected = static_cast<const cmsCIEXYZ*>(cmsReadTag(srgb, tag));
  return colorant != nullptr && expected != nullptr && std::fabs(colorant->X - expected->X) <= kColorantTolerance &&
         std::fabs(colorant->Y - expected->Y) <= kColorantTolerance &&
         std::fabs(colorant->Z - expected->Z) <= kColorantTolerance;
}

// Whether the data the profile describes is sRGB already (or grey with sRGB's curve).
bool DescribesSrgb(cmsHPROFILE profile) {
  const Curve srgbCurve = SrgbCurve();
  if (srgbCurve == nullptr) return false;
  const Curve srgbInverse(cmsReverseToneCurve(srgbCurve.get()));
  if (srgbInverse == nullptr) return false;
  if (cmsGetColorSpace(profile) == cmsSigGrayData) {
    return CurveIsSrgb(static_cast<const cmsToneCurve*>(cmsReadTag(profile, cmsSigGrayTRCTag)), srgbInverse.get());
  }
  if (!cmsIsMatrixShaper(profile)) return false;
  const Profile srgb(cmsCreate_sRGBProfile());
  if (srgb == nullptr) return false;
  for (const cmsTagSignature tag : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
    if (!ColorantIsSrgb(profile, srgb.get(), tag)) return false;
  }
  for (const cmsTagSignature tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
    if (!CurveIsSrgb(static_cast<const cmsToneCurve*>(cmsReadTag(profile, tag)), srgbInverse.get())) return false;
  }
  return true;
}

// The transform from `source` to sRGB for pixels of `format` (TYPE_BGR_8 or TYPE_GRAY_8);
// grey goes to grey with sRGB's tone curve and the D50 white of the connection space.
Transform TransformToSrgb(cmsHPROFILE source, cmsUInt32Number format) {
  Profile target;
  if (format == TYPE_GRAY_8) {
    const Curve curve = SrgbCurve();
    if (curve == nullptr) return nullptr;
    target.reset(cmsCreateGrayProfile(cmsD50_xyY(), curve.get()));
  } else {
    target.reset(cmsCreate_sRGBProfile());
  }
  if (target == nullptr) return nullptr;
  return Transform(cmsCreateTransform(source, format, target.get(), format, INTENT_PERCEPTUAL,
                                      cmsFLAGS_BLACKPOINTCOMPENSATION));
}

bool PaletteIsGrey(const CxImage& picture) {
  const RgbQuad* palette = picture.GetPalette();
  for (uint32_t i = 0; i < picture.GetNumColors(); ++i) {
    if (palette[i].red != palette[i].green || palette[i].green != palette[i].blue) return false;
  }
  return true;
}

// Converts a colour the way the pixels were converted: a transparent colour has to keep
// matching the pixels it stands for.
RgbQuad ConvertColour(cmsHTRANSFORM transform, RgbQuad colour) {
  uint8_t bgr[3] = {colour.blue, colour.green, colour.red};
  cmsDoTransform(transform, bgr, bgr, 1);
  return {bgr[0], bgr[1], bgr[2], colour.reserved};
}

// Rows are converted where they lie; palette pictures through their palette.
void ConvertColours(CxImage& picture, cmsHTRANSFORM transform) {
  if (picture.GetBpp() == 24) {
    cmsDoTransformLineStride(transform, picture.GetBits(), picture.GetBits(), picture.GetWidth(), picture.GetHeight(),
                             picture.GetEffWidth(), picture.GetEffWidth(), 0, 0);
  } else {
    RgbQuad* palette = picture.GetPalette();
    for (uint32_t i = 0; i < picture.GetNumColors(); ++i) palette[i] = ConvertColour(transform, palette[i]);
  }
  if (picture.GetTransIndex() >= 0) picture.SetTransColor(ConvertColour(transform, picture.GetTransColor()));
}

// The new level of every grey level.
std::array<uint8_t, 256> GreyLevels(cmsHTRANSFORM transform) {
  std::array<uint8_t, 256> levels{};
  for (int level = 0; level < 256; ++level) levels[level] = static_cast<uint8_t>(level);
  cmsDoTransform(transform, levels.data(), levels.data(), levels.size());
  return levels;
}

// A grey ramp picture keeps its ramp, so that it is still written as grey: each pixel
// takes the index of its new level.
void ConvertGreyRamp(CxImage& picture, cmsHTRANSFORM transform) {
  const std::array<uint8_t, 256> levels = GreyLevels(transform);
  for (uint32_t y = 0; y < picture.GetHeight(); ++y) {
    uint8_t* row = picture.GetBits(y);
    for (uint32_t x = 0; x < picture.GetWidth(); ++x) row[x] = levels[row[x]];
  }
}

RgbQuad Grey(uint8_t level, uint8_t reserved) { return {level, level, level, reserved}; }

void ConvertGreyPalette(CxImage& picture, cmsHTRANSFORM transform) {
  const std::array<uint8_t, 256> levels = GreyLevels(transform);
  RgbQuad* palette = picture.GetPalette();
  for (uint32_t i = 0; i < picture.GetNumColors(); ++i) palette[i] = Grey(levels[palette[i].red], palette[i].reserved);
  const RgbQuad transparent = picture.GetTransColor();
  if (picture.GetTransIndex() >= 0) picture.SetTransColor(Grey(levels[transparent.red], transparent.reserved));
}

}  // namespace

void ConvertToSrgb(CxImage& picture) {
  const std::vector<uint8_t> bytes = picture.GetIccProfile();
  picture.SetIccProfile({});
  if (bytes.empty() || !picture.IsValid()) return;
  const Profile profile(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
  if (profile == nullptr || DescribesSrgb(profile.get())) return;

  const bool colourProfile = cmsGetColorSpace(profile.get()) == cmsSigRgbData;
  const bool greyProfile = cmsGetColorSpace(profile.get()) == cmsSigGrayData;
  const bool greyRamp = picture.GetBpp() == 8 && picture.IsGrayScale();
  // Moving pixels to other indices would take them away from a transparency tied to an index.
  const bool indicesFree = picture.GetTransIndex() < 0 && !picture.AlphaPaletteIsEnabled();
  if (colourProfile && !greyRamp) {
    const Transform transform = TransformToSrgb(profile.get(), TYPE_BGR_8);
    if (transform != nullptr) ConvertColours(picture, transform.get());
  } else if (greyProfile && greyRamp && indicesFree) {
    const Transform transform = TransformToSrgb(profile.get(), TYPE_GRAY_8);
    if (transform != nullptr) ConvertGreyRamp(picture, transform.get());
  } else if (greyProfile && picture.GetBpp() < 24 && PaletteIsGrey(picture)) {
    const Transform transform = TransformToSrgb(profile.get(), TYPE_GRAY_8);
    if (transform != nullptr) ConvertGreyPalette(picture, transform.get());
  }
}

}  // namespace imaging

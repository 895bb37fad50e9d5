#include "imaging/colour/ToSrgb.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/colour/LcmsObjects.h"
#include "imaging/colour/TransformCache.h"
#include "imaging/picture/RowBands.h"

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

// What a profile is held against to tell whether it is sRGB: the inverse of sRGB's
// curve and the colorants of Little CMS's sRGB profile. Built once, since every profile
// is held against the same; evaluating the curve leaves it as it is, so threads share it.
struct SrgbReference {
  Curve inverse;
  std::array<cmsCIEXYZ, 3> colorants{};
  bool complete = false;
};

constexpr cmsTagSignature kColorantTags[] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};

SrgbReference MakeSrgbReference() {
  SrgbReference reference;
  const Curve srgbCurve = SrgbCurve();
  if (srgbCurve == nullptr) return reference;
  reference.inverse.reset(cmsReverseToneCurve(srgbCurve.get()));
  const Profile srgb(cmsCreate_sRGBProfile());
  if (reference.inverse == nullptr || srgb == nullptr) return reference;
  for (size_t i = 0; i < reference.colorants.size(); ++i) {
    const auto* colorant = static_cast<const cmsCIEXYZ*>(cmsReadTag(srgb.get(), kColorantTags[i]));
    if (colorant == nullptr) return reference;
    reference.colorants[i] = *colorant;
  }
  reference.complete = true;
  return reference;
}

const SrgbReference& TheSrgbReference() {
  static const SrgbReference reference = MakeSrgbReference();
  return reference;
}

bool ColorantIsSrgb(cmsHPROFILE profile, cmsTagSignature tag, const cmsCIEXYZ& expected) {
  const auto* colorant = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tag));
  return colorant != nullptr && std::fabs(colorant->X - expected.X) <= kColorantTolerance &&
         std::fabs(colorant->Y - expected.Y) <= kColorantTolerance &&
         std::fabs(colorant->Z - expected.Z) <= kColorantTolerance;
}

// Whether the data the profile describes is sRGB already (or grey with sRGB's curve).
bool DescribesSrgb(cmsHPROFILE profile) {
  const SrgbReference& srgb = TheSrgbReference();
  if (!srgb.complete) return false;
  if (cmsGetColorSpace(profile) == cmsSigGrayData) {
    return CurveIsSrgb(static_cast<const cmsToneCurve*>(cmsReadTag(profile, cmsSigGrayTRCTag)), srgb.inverse.get());
  }
  if (!cmsIsMatrixShaper(profile)) return false;
  for (size_t i = 0; i < srgb.colorants.size(); ++i) {
    if (!ColorantIsSrgb(profile, kColorantTags[i], srgb.colorants[i])) return false;
  }
  for (const cmsTagSignature tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
    if (!CurveIsSrgb(static_cast<const cmsToneCurve*>(cmsReadTag(profile, tag)), srgb.inverse.get())) return false;
  }
  return true;
}

// The transform from `source` (whose bytes are `bytes`) to sRGB for pixels of `input`
// (TYPE_BGR_8 or TYPE_GRAY_8) into `output`: RGB into sRGB itself, into grey (TYPE_GRAY_8)
// with sRGB's tone curve and the D50 white of the connection space. Grey output converts
// the 256 levels once, so it goes unoptimised: Little CMS's optimised 8-bit grey
// transforms miss the darkest levels by up to 7 (linear level 1 gives 6 instead of 13).
SharedTransform TransformToSrgb(TransformCache& cache, std::span<const uint8_t> bytes, cmsHPROFILE source,
                                cmsUInt32Number input, cmsUInt32Number output) {
  cmsUInt32Number flags = cmsFLAGS_BLACKPOINTCOMPENSATION;
  if (output == TYPE_GRAY_8) flags |= cmsFLAGS_NOOPTIMIZE;
  const TransformKey key{bytes, input, output, INTENT_PERCEPTUAL, flags};
  return cache.Find(key, [&]() -> Transform {
    Profile target;
    if (output == TYPE_GRAY_8) {
      const Curve curve = SrgbCurve();
      if (curve == nullptr) return nullptr;
      target.reset(cmsCreateGrayProfile(cmsD50_xyY(), curve.get()));
    } else {
      target.reset(cmsCreate_sRGBProfile());
    }
    if (target == nullptr) return nullptr;
    return Transform(cmsCreateTransform(source, input, target.get(), output, key.intent, flags));
  });
}

bool PaletteIsGrey(const CxImage& picture) {
  const RgbQuad* palette = picture.GetPalette();
  for (uint32_t i = 0; i < picture.GetNumColors(); ++i) {
    if (palette[i].red != palette[i].green || palette[i].green != palette[i].blue) return false;
  }
  return true;
}

// True when every pixel of a 24-bit picture has red, green and blue alike.
bool PixelsAreGrey(const CxImage& picture) {
  for (uint32_t y = 0; y < picture.GetHeight(); ++y) {
    const uint8_t* pixel = picture.GetBits(y);
    for (uint32_t x = 0; x < picture.GetWidth(); ++x, pixel += 3) {
      if (pixel[0] != pixel[1] || pixel[1] != pixel[2]) return false;
    }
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

// Rows are converted where they lie, in bands (each call of Little CMS works on a copy
// of the transform's cache, so calls on other threads at once are safe); palette
// pictures through their palette.
void ConvertColours(CxImage& picture, cmsHTRANSFORM transform) {
  if (picture.GetBpp() == 24) {
    const uint32_t stride = picture.GetEffWidth();
    imaging::ForEachRowBand(picture.GetHeight(), stride, [&](uint32_t first, uint32_t end) {
      cmsDoTransformLineStride(transform, picture.GetBits(first), picture.GetBits(first), picture.GetWidth(),
                               end - first, stride, stride, 0, 0);
    });
  } else {
    RgbQuad* palette = picture.GetPalette();
    for (uint32_t i = 0; i < picture.GetNumColors(); ++i) palette[i] = ConvertColour(transform, palette[i]);
  }
  if (picture.GetTransIndex() >= 0) picture.SetTransColor(ConvertColour(transform, picture.GetTransColor()));
}

// Folders of photos carry a few profiles at most.
constexpr size_t kSharedTransforms = 8;

TransformCache& SharedSrgbTransforms() {
  static TransformCache cache(kSharedTransforms);
  return cache;
}

using GreyLevels = std::array<uint8_t, 256>;

// The sRGB grey level of every level of grey data the transform's profile describes: grey
// samples for a grey profile, red, green and blue alike for an RGB one. False without a
// transform (Little CMS could not convert through the profile).
bool SrgbGreyLevels(cmsHTRANSFORM transform, bool colourProfile, GreyLevels& levels) {
  if (transform == nullptr) return false;
  std::array<uint8_t, 3 * 256> samples{};
  const size_t perLevel = colourProfile ? 3 : 1;
  for (size_t level = 0; level < levels.size(); ++level) {
    for (size_t i = 0; i < perLevel; ++i) samples[level * perLevel + i] = static_cast<uint8_t>(level);
  }
  cmsDoTransform(transform, samples.data(), levels.data(), levels.size());
  return true;
}

// A grey ramp picture keeps its ramp, so that it is still written as grey: each pixel
// takes the index of its new level.
void ConvertGreyRamp(CxImage& picture, const GreyLevels& levels) {
  for (uint32_t y = 0; y < picture.GetHeight(); ++y) {
    uint8_t* row = picture.GetBits(y);
    for (uint32_t x = 0; x < picture.GetWidth(); ++x) row[x] = levels[row[x]];
  }
}

RgbQuad Grey(uint8_t level, uint8_t reserved) { return {level, level, level, reserved}; }

void ConvertGreyPalette(CxImage& picture, const GreyLevels& levels) {
  RgbQuad* palette = picture.GetPalette();
  for (uint32_t i = 0; i < picture.GetNumColors(); ++i) palette[i] = Grey(levels[palette[i].red], palette[i].reserved);
  const RgbQuad transparent = picture.GetTransColor();
  if (picture.GetTransIndex() >= 0) picture.SetTransColor(Grey(levels[transparent.red], transparent.reserved));
}

// 24-bit grey pixels: every sample takes its new level.
void ConvertGreySamples(CxImage& picture, const GreyLevels& levels) {
  for (uint32_t y = 0; y < picture.GetHeight(); ++y) {
    uint8_t* sample = picture.GetBits(y);
    for (uint32_t x = 0; x < 3 * picture.GetWidth(); ++x, ++sample) *sample = levels[*sample];
  }
  const RgbQuad transparent = picture.GetTransColor();
  if (picture.GetTransIndex() >= 0) picture.SetTransColor(Grey(levels[transparent.red], transparent.reserved));
}

}  // namespace

void ConvertToSrgb(CxImage& picture) { ConvertToSrgb(picture, SharedSrgbTransforms()); }

uint64_t SrgbTransformsBuilt() { return SharedSrgbTransforms().Built(); }

void ConvertToSrgb(CxImage& picture, TransformCache& cache) {
  const std::vector<uint8_t> bytes = picture.GetIccProfile();
  picture.SetIccProfile({});
  if (bytes.empty() || !picture.IsValid()) return;
  const Profile profile(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
  if (profile == nullptr || DescribesSrgb(profile.get())) return;

  const bool colourProfile = cmsGetColorSpace(profile.get()) == cmsSigRgbData;
  const bool greyProfile = cmsGetColorSpace(profile.get()) == cmsSigGrayData;
  const bool truecolour = picture.GetBpp() == 24;
  const bool greyRamp = picture.GetBpp() == 8 && picture.IsGrayScale();
  // Grey pixels stay grey: the grey ramp whatever the profile, grey palettes and 24-bit
  // grey pixels under a grey profile. Other palettes and 24-bit pixels are colours, which
  // only an RGB profile describes.
  const bool greyPixels =
      greyRamp || (greyProfile && (truecolour ? PixelsAreGrey(picture) : PaletteIsGrey(picture)));
  // Moving pixels to other indices would take them away from a transparency tied to an index.
  const bool indicesFree = picture.GetTransIndex() < 0 && !picture.AlphaPaletteIsEnabled();
  if (greyPixels && (colourProfile || greyProfile)) {
    GreyLevels levels{};
    const SharedTransform transform =
        TransformToSrgb(cache, bytes, profile.get(), colourProfile ? TYPE_BGR_8 : TYPE_GRAY_8, TYPE_GRAY_8);
    if (!SrgbGreyLevels(transform.get(), colourProfile, levels)) return;
    if (truecolour) {
      ConvertGreySamples(picture, levels);
    } else if (greyRamp && indicesFree) {
      ConvertGreyRamp(picture, levels);
    } else {
      ConvertGreyPalette(picture, levels);
    }
  } else if (colourProfile) {
    const SharedTransform transform = TransformToSrgb(cache, bytes, profile.get(), TYPE_BGR_8, TYPE_BGR_8);
    if (transform != nullptr) ConvertColours(picture, transform.get());
  }
}

}  // namespace imaging

#pragma once
// Owners of the Little CMS objects that the colour code creates, and sRGB's tone curve,
// shared by the code that builds profiles and the code that converts through them.
#include <lcms2.h>

#include <memory>

namespace imaging {

struct LcmsProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct LcmsTransformDeleter {
  void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
struct LcmsCurveDeleter {
  void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
using LcmsProfile = std::unique_ptr<void, LcmsProfileCloser>;
using LcmsTransform = std::unique_ptr<void, LcmsTransformDeleter>;
using LcmsCurve = std::unique_ptr<cmsToneCurve, LcmsCurveDeleter>;

// IEC 61966-2-1's piecewise curve as the parameters of an ICC parametric curve of type 4:
// (a x + b)^gamma from d on, c x below.
inline constexpr cmsFloat64Number kSrgbCurveParameters[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};

}  // namespace imaging

#include "imaging/colour/NclxProfile.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

#include "imaging/colour/LcmsObjects.h"

namespace codecs {
namespace {

// The creation date of the header (ICC.1: year, month, day, hours, minutes, seconds, each
// a big-endian 16-bit number) given to every profile made here: 2000-01-01 00:00:00. The
// profile ID, which would cover it, stays zero, as Little CMS writes it unless asked.
constexpr size_t kHeaderDateOffset = 24;
constexpr uint8_t kFixedDate[12] = {0x07, 0xD0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};

struct MluDeleter {
  void operator()(cmsMLU* text) const { cmsMLUfree(text); }
};

// The parameters of an ICC parametric curve of type 4: (a x + b)^g above d, c x below.
struct CurveParameters {
  cmsFloat64Number gamma, a, b, c, d;
};

std::optional<CurveParameters> CurveOf(TransferCode transfer) {
  constexpr CurveParameters kSrgb{imaging::kSrgbCurveParameters[0], imaging::kSrgbCurveParameters[1],
                                  imaging::kSrgbCurveParameters[2], imaging::kSrgbCurveParameters[3],
                                  imaging::kSrgbCurveParameters[4]};
  switch (transfer) {
    case 1:   // BT.709
    case 2:   // unspecified
    case 6:   // BT.601
    case 13:  // sRGB
    case 14:  // BT.2020, 10 bits
    case 15:  // BT.2020, 12 bits
      return kSrgb;
    case 4:  // gamma 2.2
      return CurveParameters{2.2, 1, 0, 0, 0};
    case 5:  // gamma 2.8
      return CurveParameters{2.8, 1, 0, 0, 0};
    case 8:  // linear
      return CurveParameters{1, 1, 0, 0, 0};
    default:
      return std::nullopt;
  }
}

}  // namespace

std::vector<uint8_t> ProfileOfPrimaries(const Chromaticities& primaries, TransferCode transfer) {
  const std::optional<CurveParameters> curve = CurveOf(transfer);
  if (!curve || primaries.whiteY <= 0 || primaries.redY <= 0 || primaries.greenY <= 0 || primaries.blueY <= 0) {
    return {};
  }
  const cmsFloat64Number parameters[5] = {curve->gamma, curve->a, curve->b, curve->c, curve->d};
  const imaging::LcmsCurve toneCurve(cmsBuildParametricToneCurve(nullptr, 4, parameters));
  if (toneCurve == nullptr) return {};
  cmsToneCurve* curves[3] = {toneCurve.get(), toneCurve.get(), toneCurve.get()};
  const cmsCIExyY white{primaries.whiteX, primaries.whiteY, 1};
  const cmsCIExyYTRIPLE colorants{{primaries.redX, primaries.redY, 1},
                                  {primaries.greenX, primaries.greenY, 1},
                                  {primaries.blueX, primaries.blueY, 1}};
  const imaging::LcmsProfile profile(cmsCreateRGBProfile(&white, &colorants, curves));
  if (profile == nullptr) return {};
  const std::unique_ptr<cmsMLU, MluDeleter> description(cmsMLUalloc(nullptr, 1));
  if (description == nullptr || !cmsMLUsetASCII(description.get(), "en", "US", "RGB from HEIF colour codes") ||
      !cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, description.get())) {
    return {};
  }
  cmsUInt32Number size = 0;
  if (!cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0) return {};
  std::vector<uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size)) return {};
  bytes.resize(size);
  // Little CMS dates a profile it makes with the clock; the same colour codes give the
  // same profile, so that a picture converts to the same bytes in every run.
  if (bytes.size() >= kHeaderDateOffset + sizeof(kFixedDate)) {
    std::copy(std::begin(kFixedDate), std::end(kFixedDate), bytes.begin() + kHeaderDateOffset);
  }
  return bytes;
}

}  // namespace codecs

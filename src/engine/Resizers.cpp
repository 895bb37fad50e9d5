// Target sizes of the resize strategies. The arithmetic decides the last pixel of a result
// and is fixed: box values and picture sizes become single-precision floats, every
// division is done in double precision on those values, ratios are stored back as
// floats, and results are truncated toward zero.
#include "engine/Resizers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// x rounded to the nearest single-precision float.
float F(double x) { return static_cast<float>(x); }

double Divide(double numerator, double denominator) { return numerator / denominator; }

// x truncated toward zero; results beyond 32 bits stop at the nearest limit (a size that
// large fails later when the picture is made), and a NaN gives 0.
int32_t T(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(x);
}

// A box value as a float, or the picture's own size when the box is 0 or negative, so
// that its ratio becomes 1.
float BoxOrPicture(int32_t box, int32_t picture) {
  const float value = F(box);
  return value > 0 ? value : F(picture);
}

}  // namespace

Resizer::Resizer(std::wstring name, bool usesWidth, bool usesHeight, bool usesPercentage)
    : name_(std::move(name)), usesWidth_(usesWidth), usesHeight_(usesHeight), usesPercentage_(usesPercentage) {}

TargetSize Resizer::ComputeSize(ResizeBoxes, int32_t pictureWidth, int32_t pictureHeight) const {
  return TargetSize{pictureWidth, pictureHeight};
}

NoResizer::NoResizer() : Resizer(L"No Resize", false, false, false) {}

PercentageResizer::PercentageResizer() : Resizer(L"In Percentage Wise", false, false, true) {}

TargetSize PercentageResizer::ComputeSize(ResizeBoxes boxes, int32_t pictureWidth, int32_t pictureHeight) const {
  float p = F(boxes.percentage);
  if (p <= 0) p = 1;  // 0 and negative percentages act as 1 %
  const float s = F(Divide(100, p));
  return TargetSize{T(Divide(F(pictureWidth), s)), T(Divide(F(pictureHeight), s))};
}

ExactSizeResizer::ExactSizeResizer() : Resizer(L"Exact Size", true, true, false) {}

TargetSize ExactSizeResizer::ComputeSize(ResizeBoxes boxes, int32_t, int32_t) const {
  return TargetSize{boxes.width, boxes.height};
}

FixedWidthResizer::FixedWidthResizer() : Resizer(L"Fixed Width", true, false, false) {}

// The target width is the box itself, also when it is 0 or negative.
TargetSize FixedWidthResizer::ComputeSize(ResizeBoxes boxes, int32_t pictureWidth, int32_t pictureHeight) const {
  const float w = BoxOrPicture(boxes.width, pictureWidth);
  const float r = F(Divide(F(pictureWidth), w));
  return TargetSize{boxes.width, T(Divide(F(pictureHeight), r))};
}

FixedHeightResizer::FixedHeightResizer() : Resizer(L"Fixed Height", false, true, false) {}

TargetSize FixedHeightResizer::ComputeSize(ResizeBoxes boxes, int32_t pictureWidth, int32_t pictureHeight) const {
  const float h = BoxOrPicture(boxes.height, pictureHeight);
  const float r = F(Divide(F(pictureHeight), h));
  return TargetSize{T(Divide(F(pictureWidth), r)), boxes.height};
}

BestFitResizer::BestFitResizer() : Resizer(L"Best Fit", true, true, false) {}

// Fits the picture into the box, enlarging or reducing it; the side with the larger
// ratio takes the box's value (the width when the ratios are equal).
TargetSize BestFitResizer::ComputeSize(ResizeBoxes boxes, int32_t pictureWidth, int32_t pictureHeight) const {
  const float rx = F(Divide(F(pictureWidth), BoxOrPicture(boxes.width, pictureWidth)));
  const float ry = F(Divide(F(pictureHeight), BoxOrPicture(boxes.height, pictureHeight)));
  if (rx < ry) return TargetSize{T(Divide(F(pictureWidth), ry)), boxes.height};
  return TargetSize{boxes.width, T(Divide(F(pictureHeight), rx))};
}

FillResizer::FillResizer() : Resizer(L"Fill", true, true, false) {}

// A box side of 0 or less is the picture's own side; the covering side never falls short
// of the box by rounding.
TargetSize FillResizer::ComputeSize(ResizeBoxes boxes, int32_t pictureWidth, int32_t pictureHeight) const {
  const int32_t width = boxes.width > 0 ? boxes.width : pictureWidth;
  const int32_t height = boxes.height > 0 ? boxes.height : pictureHeight;
  const float rx = F(Divide(F(pictureWidth), F(width)));
  const float ry = F(Divide(F(pictureHeight), F(height)));
  if (rx < ry) return TargetSize{width, std::max(height, T(Divide(F(pictureHeight), rx)))};
  return TargetSize{std::max(width, T(Divide(F(pictureWidth), ry))), height};
}

ResizerTable::ResizerTable() {
  resizers_.push_back(std::make_unique<NoResizer>());
  resizers_.push_back(std::make_unique<PercentageResizer>());
  resizers_.push_back(std::make_unique<ExactSizeResizer>());
  resizers_.push_back(std::make_unique<FixedWidthResizer>());
  resizers_.push_back(std::make_unique<FixedHeightResizer>());
  resizers_.push_back(std::make_unique<BestFitResizer>());
  resizers_.push_back(std::make_unique<FillResizer>());
}

const Resizer* ResizerTable::At(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return resizers_[static_cast<size_t>(index)].get();
}

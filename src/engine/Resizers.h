#pragma once
// The ways of choosing a picture's new size, and the fixed table of them behind the
// "Resize type:" list. A strategy is shared and read-only; the Width, Height and
// Percentage values come with every call as a copy, so a computation never sees them
// change half-way.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The values of the Width, Height and Percentage boxes.
struct ResizeBoxes {
  int32_t width = 0;
  int32_t height = 0;
  int32_t percentage = 0;
};

struct TargetSize {
  int32_t width = 0;
  int32_t height = 0;

  friend bool operator==(const TargetSize&, const TargetSize&) = default;
};

class Resizer {
 public:
  Resizer(std::wstring name, bool usesWidth, bool usesHeight, bool usesPercentage);
  virtual ~Resizer() = default;
  Resizer(const Resizer&) = delete;
  Resizer& operator=(const Resizer&) = delete;

  // The target size for a picture of the given size; this base keeps the picture's size.
  virtual TargetSize ComputeSize(ResizeBoxes boxes, int32_t pictureWidth, int32_t pictureHeight) const;
  // Whether the resized picture is then cut to the box (Width x Height).
  virtual bool CropsToBox() const { return false; }

  const std::wstring& Name() const { return name_; }
  // Which boxes the strategy reads; the resize panel enables exactly these.
  bool UsesWidth() const { return usesWidth_; }
  bool UsesHeight() const { return usesHeight_; }
  bool UsesPercentage() const { return usesPercentage_; }

 private:
  std::wstring name_;
  bool usesWidth_;
  bool usesHeight_;
  bool usesPercentage_;
};

class NoResizer : public Resizer {
 public:
  NoResizer();
};

class PercentageResizer : public Resizer {
 public:
  PercentageResizer();
  TargetSize ComputeSize(ResizeBoxes boxes, int32_t pictureWidth, int32_t pictureHeight) const override;
};

class ExactSizeResizer : public Resizer {
 public:
  ExactSizeResizer();
  TargetSize ComputeSize(ResizeBoxes boxes, int32_t pictureWidth, int32_t pictureHeight) const override;
};

class FixedWidthResizer : public Resizer {
 public:
  FixedWidthResizer();
  TargetSize ComputeSize(ResizeBoxes boxes, int32_t pictureWidth, int32_t pictureHeight) const override;
};

class FixedHeightResizer : public Resizer {
 public:
  FixedHeightResizer();
  TargetSize ComputeSize(ResizeBoxes boxes, int32_t pictureWidth, int32_t pictureHeight) const override;
};

class BestFitResizer : public Resizer {
 public:
  BestFitResizer();
  TargetSize ComputeSize(ResizeBoxes boxes, int32_t pictureWidth, int32_t pictureHeight) const override;
};

// Covers the box, keeping the shape, so that the picture can then be cut to exactly the
// box: the side with the smaller ratio takes the box's value.
class FillResizer : public Resizer {
 public:
  FillResizer();
  TargetSize ComputeSize(ResizeBoxes boxes, int32_t pictureWidth, int32_t pictureHeight) const override;
  bool CropsToBox() const override { return true; }
};

// List positions, as stored under ResizeType.
enum ResizeType : int32_t {
  kResizeNone = 0,
  kResizePercentage = 1,
  kResizeExactSize = 2,
  kResizeFixedWidth = 3,
  kResizeFixedHeight = 4,
  kResizeBestFit = 5,
  kResizeFill = 6,  // after the first six, so that stored positions keep their meaning
};

// The strategies in list order; built once, never changed.
class ResizerTable {
 public:
  ResizerTable();

  int32_t Count() const { return static_cast<int32_t>(resizers_.size()); }
  // nullptr for a position outside the table (a stored value is not checked on reading).
  const Resizer* At(int32_t index) const;

 private:
  std::vector<std::unique_ptr<Resizer>> resizers_;
};

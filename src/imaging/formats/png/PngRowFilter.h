#pragma once
// The row filters of the PNG writer, chosen the way libpng chooses them by default, so
// that the rows in a file are the ones libpng would have stored: palette rows and rows
// of fewer than 8 bits per sample are not filtered; other rows take, of the filters
// that apply, the one whose bytes read as signed values have the smallest sum of
// magnitudes, the earlier filter on a tie. A single row cannot look up and a single
// column cannot look left, so those filters are left out there.
//
// The rows are made on demand from the picture, one raw row at a time, and only the
// row being filtered and the one above it are held: the filtered rows never exist as a
// whole.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "imaging/formats/png/PngDeflate.h"

namespace codecs {

enum class PngFilter : uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// The filters libpng tries for a picture, one bit per filter type.
uint8_t PngFiltersTried(bool palette, int bitDepth, uint32_t width, uint32_t height);

// The filter for `row` (`rowBytes` bytes) below `above` (nullptr: the first row, whose
// neighbours above count as zero), among `tried`; `pixelBytes` is the distance to the
// byte of the same sample one pixel to the left, at least 1.
PngFilter ChoosePngFilter(const uint8_t* row, const uint8_t* above, size_t rowBytes, size_t pixelBytes,
                          uint8_t tried);

// Bytes [first, first + out.size()) of `row` filtered with `filter`.
void ApplyPngFilter(PngFilter filter, const uint8_t* row, const uint8_t* above, size_t pixelBytes, size_t first,
                    std::span<uint8_t> out);

// The filtered rows of a picture of `rowCount` rows of `rowBytes` bytes, each made by
// `makeRow(y, row)` (y counted from the top) when it is first needed. Reading the rows
// in order makes each once.
class PngFilteredRows final : public FilteredRows {
 public:
  using RowMaker = std::function<void(uint32_t y, uint8_t* row)>;

  PngFilteredRows(uint32_t rowCount, size_t rowBytes, size_t pixelBytes, uint8_t tried, RowMaker makeRow);

  uint32_t RowCount() const override { return rowCount_; }
  size_t RowStride() const override { return rowBytes_ + 1; }
  void Read(uint32_t row, size_t first, std::span<uint8_t> out) override;

 private:
  void MoveTo(uint32_t row);

  uint32_t rowCount_;
  size_t rowBytes_;
  size_t pixelBytes_;
  uint8_t tried_;
  RowMaker makeRow_;
  std::vector<uint8_t> current_;
  std::vector<uint8_t> above_;  // empty when no filter looks up
  uint32_t row_ = 0;
  bool made_ = false;
  PngFilter filter_ = PngFilter::kNone;
};

}  // namespace codecs

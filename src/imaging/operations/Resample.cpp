// Resample: bilinear interpolation, or integer area averaging when a true-colour picture
// shrinks in both directions. Every step uses single-precision scales and truncation,
// so a given picture always resamples to the same bytes. The rows go in bands that idle
// cores may take (RowBands); each band computes its rows exactly as one pass would.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "imaging/picture/CxImage.h"
#include "imaging/picture/PixelRows.h"
#include "imaging/picture/RowBands.h"

namespace {

constexpr int64_t kAccuracy = 1000;

// --- Bilinear interpolation ------------------------------------------------------------

// Where one destination coordinate samples the source: the two neighbours and the
// fraction between them. The grid is anchored at pixel 0, without a half-pixel offset.
struct Sample {
  uint32_t low;
  uint32_t high;
  float fraction;
};

Sample SampleAt(uint32_t position, float scale, uint32_t sourceLength) {
  const float exact = static_cast<float>(position) * scale;
  const auto low = std::min(static_cast<uint32_t>(exact), sourceLength - 1);
  return Sample{low, std::min(sourceLength - 1, low + 1), exact - static_cast<float>(low)};
}

uint8_t Interpolate(const Sample& column, const Sample& row, uint8_t c00, uint8_t c10, uint8_t c01, uint8_t c11) {
  const float dx = column.fraction;
  const float dy = row.fraction;
  const float left = (1 - dy) * c00 + dy * c01;
  const float right = (1 - dy) * c10 + dy * c11;
  return static_cast<uint8_t>(static_cast<int32_t>((1 - dx) * left + dx * right));
}

void BilinearTrueColour(const CxImage& source, CxImage& target, const std::vector<Sample>& columns,
                        const Sample& row, uint32_t y) {
  const uint8_t* low = source.GetBits(row.low);
  const uint8_t* high = source.GetBits(row.high);
  uint8_t* out = target.GetBits(y);
  for (const Sample& column : columns) {
    const uint32_t left = column.low * 3;
    const uint32_t right = column.high * 3;
    for (uint32_t channel = 0; channel < 3; ++channel) {
      *out++ = Interpolate(column, row, low[left + channel], low[right + channel], high[left + channel],
                           high[right + channel]);
    }
  }
}

void BilinearPalette(const CxImage& source, CxImage& target, const std::vector<Sample>& columns,
                     const Sample& row, uint32_t y) {
  const uint16_t bpp = source.GetBpp();
  const RgbQuad* palette = source.GetPalette();
  const uint8_t* low = source.GetBits(row.low);
  const uint8_t* high = source.GetBits(row.high);
  uint8_t* out = target.GetBits(y);
  for (uint32_t x = 0; x < columns.size(); ++x) {
    const Sample& column = columns[x];
    const RgbQuad& c00 = palette[imaging::ReadIndex(low, column.low, bpp)];
    const RgbQuad& c10 = palette[imaging::ReadIndex(low, column.high, bpp)];
    const RgbQuad& c01 = palette[imaging::ReadIndex(high, column.low, bpp)];
    const RgbQuad& c11 = palette[imaging::ReadIndex(high, column.high, bpp)];
    const RgbQuad colour{Interpolate(column, row, c00.blue, c10.blue, c01.blue, c11.blue),
                         Interpolate(column, row, c00.green, c10.green, c01.green, c11.green),
                         Interpolate(column, row, c00.red, c10.red, c01.red, c11.red), 0};
    imaging::WriteIndex(out, x, bpp, target.GetNearestIndex(colour));
  }
}

void Bilinear(const CxImage& source, CxImage& target, float xScale, float yScale) {
  std::vector<Sample> columns(target.GetWidth());
  for (uint32_t x = 0; x < columns.size(); ++x) columns[x] = SampleAt(x, xScale, source.GetWidth());
  if (source.GetBpp() == 24) {
    imaging::ForEachRowBand(target.GetHeight(), target.GetEffWidth(), [&](uint32_t first, uint32_t end) {
      for (uint32_t y = first; y < end; ++y) {
        BilinearTrueColour(source, target, columns, SampleAt(y, yScale, source.GetHeight()), y);
      }
    });
    return;
  }
  // One pass: the nearest-colour search keeps the last answer in the target.
  for (uint32_t y = 0; y < target.GetHeight(); ++y) {
    BilinearPalette(source, target, columns, SampleAt(y, yScale, source.GetHeight()), y);
  }
}

// --- Area averaging (24 bits, smaller in both directions) --------------------------------

// A source column that straddles two destination columns, with the share (of 1000)
// that goes to the right one. The split columns are the same on every row.
struct ColumnSplit {
  bool split;
  int64_t rightShare;
};

std::vector<ColumnSplit> PlanColumnSplits(uint32_t width, uint32_t newWidth, float xScale) {
  std::vector<ColumnSplit> plan(width);
  float endX = xScale - 1;
  uint32_t u = 0;
  for (uint32_t x = 0; x < width; ++x) {
    // Past the last destination column the rest of the row only fills the spare
    // accumulators, so rounding drift in endX can never write outside the row.
    if (static_cast<float>(x) >= endX && u < newWidth) {
      plan[x] = ColumnSplit{true, static_cast<int64_t>((static_cast<float>(x) - endX) * kAccuracy)};
      endX += xScale;
      ++u;
    } else {
      plan[x] = ColumnSplit{false, 0};
    }
  }
  return plan;
}

uint8_t Average(int64_t sum, int64_t nScale) { return static_cast<uint8_t>(sum / nScale); }

// A source row inside one destination row: everything goes into `current`.
void AccumulateRow(const uint8_t* source, const std::vector<ColumnSplit>& plan, int64_t* current) {
  size_t i = 0;
  for (const ColumnSplit& column : plan) {
    if (!column.split) {
      current[i] += source[0] * kAccuracy;
      current[i + 1] += source[1] * kAccuracy;
      current[i + 2] += source[2] * kAccuracy;
    } else {
      const int64_t right = column.rightShare;
      for (size_t j = 0; j < 3; ++j) {
        current[i + j] += (kAccuracy - right) * source[j];
        current[i + 3 + j] += right * source[j];
      }
      i += 3;
    }
    source += 3;
  }
}

// A source row that straddles two destination rows: the lower share finishes the
// destination row in `current`, the upper share starts the next one in `carry`.
void AccumulateSplitRow(const uint8_t* source, const std::vector<ColumnSplit>& plan, int64_t upper, int64_t nScale,
                        int64_t* current, int64_t* carry, uint8_t* out, uint32_t newWidth) {
  const int64_t lower = kAccuracy - upper;
  size_t i = 0;
  for (const ColumnSplit& column : plan) {
    if (!column.split) {
      for (size_t j = 0; j < 3; ++j) {
        current[i + j] += lower * source[j];
        carry[i + j] += upper * source[j];
      }
    } else {
      const int64_t right = column.rightShare;
      const int64_t left = kAccuracy - right;
      for (size_t j = 0; j < 3; ++j, ++i) {
        const int64_t value = source[j];
        current[i] += lower * left * value / kAccuracy;
        out[i] = Average(current[i], nScale);
        carry[i] += upper * left * value / kAccuracy;
        current[i + 3] += lower * right * value / kAccuracy;
        carry[i + 3] = upper * right * value / kAccuracy;
      }
    }
    source += 3;
  }
  if (i / 3 < newWidth) {
    for (size_t j = 0; j < 3; ++j) out[i + j] = Average(current[i + j], nScale);
  }
}

// A source row that straddles two destination rows: the one above ends there, and the
// share (of 1000) that goes to the next one starts it.
struct RowSplit {
  uint32_t sourceRow;
  int64_t nextShare;
};

// The split rows in the order the walk down the source meets them, with its
// single-precision steps; fewer than the destination has rows when rounding ends the
// walk short of the last split.
std::vector<RowSplit> PlanRowSplits(uint32_t height, uint32_t newHeight, float yScale) {
  std::vector<RowSplit> plan;
  float endY = yScale - 1;
  for (uint32_t y = 0; y < height && plan.size() < newHeight; ++y) {
    if (static_cast<float>(y) < endY) continue;
    plan.push_back(RowSplit{y, static_cast<int64_t>((static_cast<float>(y) - endY) * kAccuracy)});
    endY += yScale;
  }
  return plan;
}

// Destination rows [first, end) of an area average: the source rows from the split that
// opens row `first` to the split that closes row end - 1, or to the last source row for
// a destination row that no split closes.
void AverageRows(const CxImage& source, CxImage& target, const std::vector<ColumnSplit>& columns,
                 const std::vector<RowSplit>& rows, int64_t nScale, uint32_t first, uint32_t end) {
  const uint32_t newWidth = target.GetWidth();
  // 64-bit sums: 32 bits would overflow once a destination pixel covers more than
  // about 8400 source pixels; below that the results are the same.
  std::vector<int64_t> current(3 * static_cast<size_t>(newWidth) + 3, 0);
  std::vector<int64_t> carry(current.size(), 0);
  uint32_t y = 0;
  if (first > 0) {
    // The share of the split row above that the row above leaves to row `first`. A
    // split overwrites every carry slot it reads, except the first, before reading it.
    std::vector<int64_t> above(current.size(), 0);
    std::vector<uint8_t> aboveOut(3 * static_cast<size_t>(newWidth));
    const RowSplit& opening = rows[first - 1];
    AccumulateSplitRow(source.GetBits(opening.sourceRow), columns, opening.nextShare, nScale, above.data(),
                       current.data(), aboveOut.data(), newWidth);
    y = opening.sourceRow + 1;
  }
  const auto splits = static_cast<uint32_t>(rows.size());
  const uint32_t stop = end <= splits ? rows[end - 1].sourceRow + 1 : source.GetHeight();
  uint32_t v = first;
  for (; y < stop; ++y) {
    const uint8_t* row = source.GetBits(y);
    if (v >= splits || y != rows[v].sourceRow) {
      AccumulateRow(row, columns, current.data());
      continue;
    }
    AccumulateSplitRow(row, columns, rows[v].nextShare, nScale, current.data(), carry.data(), target.GetBits(v),
                       newWidth);
    // Each carry slot is overwritten at the split that opens its column, except the first.
    std::swap(current, carry);
    std::fill_n(carry.begin(), 3, 0);
    ++v;
  }
  if (end > splits) {
    uint8_t* out = target.GetBits(splits);
    for (size_t k = 0; k < 3 * static_cast<size_t>(newWidth); ++k) out[k] = Average(current[k], nScale);
  }
}

void AreaAverage(const CxImage& source, CxImage& target, float xScale, float yScale) {
  const uint32_t newHeight = target.GetHeight();
  const std::vector<ColumnSplit> columns = PlanColumnSplits(source.GetWidth(), target.GetWidth(), xScale);
  const std::vector<RowSplit> rows = PlanRowSplits(source.GetHeight(), newHeight, yScale);
  const auto nScale = static_cast<int64_t>(yScale * (xScale * kAccuracy));
  // The rows written: one per split, and the one the walk ended in when it fell short.
  const auto written = static_cast<uint32_t>(rows.size() + (rows.size() < newHeight ? 1 : 0));
  const uint64_t bytesPerRow = uint64_t{source.GetEffWidth()} * source.GetHeight() / written;
  imaging::ForEachRowBand(written, bytesPerRow, [&](uint32_t first, uint32_t end) {
    AverageRows(source, target, columns, rows, nScale, first, end);
  });
}

void NearestAlpha(const CxImage& source, CxImage& target, float xScale, float yScale) {
  imaging::ForEachRowBand(target.GetHeight(), target.GetWidth(), [&](uint32_t first, uint32_t end) {
    for (uint32_t y = first; y < end; ++y) {
      const auto sourceY = std::min(static_cast<uint32_t>(static_cast<float>(y) * yScale), source.GetHeight() - 1);
      const uint8_t* from = source.AlphaGetPointer(0, sourceY);
      uint8_t* to = target.AlphaGetPointer(0, y);
      for (uint32_t x = 0; x < target.GetWidth(); ++x) {
        to[x] = from[std::min(static_cast<uint32_t>(static_cast<float>(x) * xScale), source.GetWidth() - 1)];
      }
    }
  });
}

}  // namespace

bool CxImage::Resample(int32_t newWidth, int32_t newHeight, int mode, CxImage* destination) {
  // Only the in-place mode-0 form exists.
  if (mode != 0 || destination != nullptr || !IsValid() || newWidth <= 0 || newHeight <= 0) return false;
  const auto width = static_cast<uint32_t>(newWidth);
  const auto height = static_cast<uint32_t>(newHeight);
  if (width == width_ && height == height_) return true;

  const float xScale = static_cast<float>(width_) / static_cast<float>(width);
  const float yScale = static_cast<float>(height_) / static_cast<float>(height);

  CxImage result;
  if (!result.Create(width, height, bpp_, type_)) {
    SetLastError(result.GetLastErrorCode(), result.GetLastError());
    return false;
  }
  result.SetPalette(std::as_const(*this).GetPalette(), numColors_);
  if (AlphaIsValid() && !result.AlphaCreate()) {
    SetLastError(result.GetLastErrorCode(), result.GetLastError());
    return false;
  }

  if (width < width_ && height < height_ && bpp_ == 24) {
    AreaAverage(*this, result, xScale, yScale);
  } else {
    Bilinear(*this, result, xScale, yScale);
  }
  if (AlphaIsValid()) NearestAlpha(*this, result, xScale, yScale);
  Transfer(result);
  return true;
}

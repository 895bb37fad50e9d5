/*
 * Turns raw picture rows into PNG-filtered ones, each led by its filter type byte. A mask of
 * candidate filters is fixed per picture; Read has MoveTo load the wanted row and the one above
 * and choose a filter from that mask, then filters just the bytes asked for. The two row buffers,
 * the row number and the chosen filter persist between calls, so a row can be read in pieces, and
 * going down row by row costs one makeRow_ call each.
 */
#include "imaging/formats/png/PngRowFilter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <utility>

namespace codecs {
namespace {

constexpr uint8_t Bit(PngFilter filter) { return static_cast<uint8_t>(1u << static_cast<int>(filter)); }

constexpr uint8_t kLooksUp = Bit(PngFilter::kUp) | Bit(PngFilter::kAverage) | Bit(PngFilter::kPaeth);
constexpr uint8_t kLooksLeft = Bit(PngFilter::kSub) | Bit(PngFilter::kAverage) | Bit(PngFilter::kPaeth);
constexpr int kFilterCount = 5;

// A filtered byte's weight: its magnitude read as a signed value.
inline uint32_t Weight(int difference) { return static_cast<uint32_t>(std::abs(static_cast<int8_t>(difference))); }

// The neighbour among left (a), above (b) and upper left (c) closest to a + b - c.
inline int Paeth(int a, int b, int c) {
  // The estimate a + b - c is never formed: its distance from a is |b - c|, from b |a - c|, from c
  // the size of their sum. For a = 10, b = 20, c = 12 these are 8, 2 and 6, so b is taken. Ties go
  // to a, then b.
  const int p = b - c;
  const int q = a - c;
  const int pa = std::abs(p);
  const int pb = std::abs(q);
  const int pc = std::abs(p + q);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

uint8_t PngFiltersTried(bool palette, int bitDepth, uint32_t width, uint32_t height) {
  if (palette || bitDepth < 8) return Bit(PngFilter::kNone);
  uint8_t tried = Bit(PngFilter::kNone) | Bit(PngFilter::kSub) | kLooksUp;
  // Average and Paeth belong to both masks, so a single row keeps None and Sub, a single column
  // None and Up, and a 1x1 picture None alone.
  if (height == 1) tried &= static_cast<uint8_t>(~kLooksUp);
  if (width == 1) tried &= static_cast<uint8_t>(~kLooksLeft);
  return tried;
}

PngFilter ChoosePngFilter(const uint8_t* row, const uint8_t* above, size_t rowBytes, size_t pixelBytes,
                          uint8_t tried) {
  // With one candidate its bit position is the filter, and the row is not measured.
  if (std::has_single_bit(tried)) return static_cast<PngFilter>(std::countr_zero(tried));
  std::array<uint64_t, kFilterCount> sums{};
  const size_t head = std::min(pixelBytes, rowBytes);
  // Sums 2 to 4 stay zero here and would win the comparison, so a null `above` needs a mask
  // without the filters that look up.
  if (above == nullptr) {
    for (size_t i = 0; i < head; ++i) sums[0] += Weight(row[i]);
    sums[1] = sums[0];
    for (size_t i = head; i < rowBytes; ++i) {
      sums[0] += Weight(row[i]);
      sums[1] += Weight(row[i] - row[i - pixelBytes]);
    }
  } else {
    for (size_t i = 0; i < head; ++i) {
      const int x = row[i];
      const int b = above[i];
      sums[0] += Weight(x);
      sums[1] += Weight(x);
      sums[2] += Weight(x - b);
      sums[3] += Weight(x - b / 2);
      // With a and c zero, Paeth always predicts b, so the first pixel weighs the same as under
      // Up.
      sums[4] += Weight(x - b);
    }
    for (size_t i = head; i < rowBytes; ++i) {
      const int x = row[i];
      const int a = row[i - pixelBytes];
      const int b = above[i];
      const int c = above[i - pixelBytes];
      sums[0] += Weight(x);
      sums[1] += Weight(x - a);
      sums[2] += Weight(x - b);
      sums[3] += Weight(x - (a + b) / 2);
      sums[4] += Weight(x - Paeth(a, b, c));
    }
  }
  // At least one bit must be set in `tried`, or no filter is found.
  int best = -1;
  for (int filter = 0; filter < kFilterCount; ++filter) {
    if ((tried >> filter & 1) == 0) continue;
    if (best < 0 || sums[filter] < sums[best]) best = filter;
  }
  return static_cast<PngFilter>(best);
}

void ApplyPngFilter(PngFilter filter, const uint8_t* row, const uint8_t* above, size_t pixelBytes, size_t first,
                    std::span<uint8_t> out) {
  // Neighbours come from the raw rows, never from filtered output, so a slice may start anywhere
  // in the row. `above` is read only by Up, Average and Paeth.
  const auto left = [&](size_t i) { return i >= pixelBytes ? int{row[i - pixelBytes]} : 0; };
  const auto upperLeft = [&](size_t i) { return i >= pixelBytes ? int{above[i - pixelBytes]} : 0; };
  uint8_t* target = out.data();
  const size_t end = first + out.size();
  switch (filter) {
    case PngFilter::kNone:
      std::copy(row + first, row + end, target);
      break;
    case PngFilter::kSub:
      for (size_t i = first; i < end; ++i) *target++ = static_cast<uint8_t>(row[i] - left(i));
      break;
    case PngFilter::kUp:
      for (size_t i = first; i < end; ++i) *target++ = static_cast<uint8_t>(row[i] - above[i]);
      break;
    case PngFilter::kAverage:
      for (size_t i = first; i < end; ++i) *target++ = static_cast<uint8_t>(row[i] - (left(i) + above[i]) / 2);
      break;
    case PngFilter::kPaeth:
      for (size_t i = first; i < end; ++i) {
        *target++ = static_cast<uint8_t>(row[i] - Paeth(left(i), above[i], upperLeft(i)));
      }
      break;
  }
}

PngFilteredRows::PngFilteredRows(uint32_t rowCount, size_t rowBytes, size_t pixelBytes, uint8_t tried,
                                 RowMaker makeRow)
    : rowCount_(rowCount),
      rowBytes_(rowBytes),
      pixelBytes_(pixelBytes),
      tried_(tried),
      makeRow_(std::move(makeRow)),
      current_(rowBytes) {
  if ((tried & kLooksUp) != 0) above_.resize(rowBytes);
}

void PngFilteredRows::MoveTo(uint32_t row) {
  if (made_ && row == row_) return;
  if (!above_.empty()) {
    if (made_ && row == row_ + 1) {
      // The old current row becomes the one above without being made again; current_ then holds
      // stale bytes, which makeRow_ must overwrite completely.
      std::swap(above_, current_);
    } else if (row == 0) {
      // Needed when reading returns to the top, as above_ may still hold a later row.
      std::fill(above_.begin(), above_.end(), uint8_t{0});
    } else {
      makeRow_(row - 1, above_.data());
    }
  }
  makeRow_(row, current_.data());
  row_ = row;
  made_ = true;
  filter_ = ChoosePngFilter(current_.data(), above_.empty() ? nullptr : above_.data(), rowBytes_, pixelBytes_,
                            tried_);
}

void PngFilteredRows::Read(uint32_t row, size_t first, std::span<uint8_t> out) {
  if (out.empty()) return;
  MoveTo(row);
  // Offset 0 of a stored row is the type byte, so stored offset n is raw byte n - 1: a read from 4
  // starts at raw byte 3.
  if (first == 0) {
    out[0] = static_cast<uint8_t>(filter_);
    out = out.subspan(1);
  } else {
    --first;
  }
  ApplyPngFilter(filter_, current_.data(), above_.empty() ? nullptr : above_.data(), pixelBytes_, first, out);
}

}  // namespace codecs

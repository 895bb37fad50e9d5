#include "imaging/picture/NearestColour.h"

#include <algorithm>
#include <limits>

namespace imaging {

namespace {

// Smallest and largest squared difference between `value` and any level in [low, high].
int32_t NearestGap(int32_t value, int32_t low, int32_t high) {
  const int32_t gap = value < low ? low - value : (value > high ? value - high : 0);
  return gap * gap;
}

int32_t FarthestGap(int32_t value, int32_t low, int32_t high) {
  const int32_t gap = std::max(value - low, high - value);
  return gap * gap;
}

}  // namespace

void NearestColour::Prepare(const RgbQuad* palette, uint32_t count) {
  count_ = count;
  entries_.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    entries_[i] = Entry{palette[i].blue, palette[i].green, palette[i].red, static_cast<uint8_t>(i)};
  }
  cubeLists_.assign(kCubesPerChannel * kCubesPerChannel * kCubesPerChannel, kNoCandidates);
  candidates_.clear();
  cache_.assign(size_t{1} << kCacheBits, CacheEntry{});
  stale_ = false;
}

// An entry can be nearest to some colour of the cube only if its distance to the cube is
// no larger than the smallest distance within which some entry covers the whole cube.
// The candidates keep index order, so the first best one is the lowest index.
uint32_t NearestColour::CubeCandidates(uint32_t cube) {
  if (cubeLists_[cube] != kNoCandidates) return cubeLists_[cube];
  constexpr int32_t kSide = 1 << kCubeShift;
  const int32_t blueLow = static_cast<int32_t>(cube % kCubesPerChannel) * kSide;
  const int32_t greenLow = static_cast<int32_t>(cube / kCubesPerChannel % kCubesPerChannel) * kSide;
  const int32_t redLow = static_cast<int32_t>(cube / (kCubesPerChannel * kCubesPerChannel)) * kSide;
  int32_t cover = std::numeric_limits<int32_t>::max();
  for (const Entry& entry : entries_) {
    cover = std::min(cover, FarthestGap(entry.blue, blueLow, blueLow + kSide - 1) +
                                FarthestGap(entry.green, greenLow, greenLow + kSide - 1) +
                                FarthestGap(entry.red, redLow, redLow + kSide - 1));
  }
  // The list starts with an entry whose blue holds the number of candidates after it.
  const auto start = static_cast<uint32_t>(candidates_.size());
  candidates_.push_back(Entry{0, 0, 0, 0});
  for (const Entry& entry : entries_) {
    const int32_t reach = NearestGap(entry.blue, blueLow, blueLow + kSide - 1) +
                          NearestGap(entry.green, greenLow, greenLow + kSide - 1) +
                          NearestGap(entry.red, redLow, redLow + kSide - 1);
    if (reach <= cover) candidates_.push_back(entry);
  }
  candidates_[start].blue = static_cast<int32_t>(candidates_.size() - start - 1);
  cubeLists_[cube] = start;
  return start;
}

uint8_t NearestColour::Search(RgbQuad colour) {
  const uint32_t cube = (colour.blue >> kCubeShift) + (colour.green >> kCubeShift) * kCubesPerChannel +
                        (colour.red >> kCubeShift) * kCubesPerChannel * kCubesPerChannel;
  const uint32_t start = CubeCandidates(cube);  // may grow candidates_, so first
  const Entry* list = candidates_.data() + start;
  const Entry* end = list + 1 + list->blue;
  int32_t best = std::numeric_limits<int32_t>::max();
  uint8_t bestIndex = 0;
  for (const Entry* candidate = list + 1; candidate != end; ++candidate) {
    const int32_t db = candidate->blue - colour.blue;
    const int32_t dg = candidate->green - colour.green;
    const int32_t dr = candidate->red - colour.red;
    const int32_t distance = db * db + dg * dg + dr * dr;
    if (distance < best) {
      best = distance;
      bestIndex = candidate->index;
    }
  }
  return bestIndex;
}

uint8_t NearestColour::Find(const RgbQuad* palette, uint32_t count, RgbQuad colour) {
  if (stale_ || count != count_) Prepare(palette, count);
  const uint32_t key = colour.blue | (colour.green << 8) | (colour.red << 16) | kValid;
  CacheEntry& entry = cache_[(key * 2654435761u) >> (32 - kCacheBits)];
  if (entry.key != key) {
    entry.key = key;
    entry.index = Search(colour);
  }
  return entry.index;
}

}  // namespace imaging

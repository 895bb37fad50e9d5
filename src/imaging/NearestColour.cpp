#include "imaging/NearestColour.h"

#include <algorithm>

namespace imaging {

namespace {
constexpr uint32_t kLanes = 8;
// Far outside any colour, so padding entries never come nearest.
constexpr float kUnreachable = 100000.0f;
}  // namespace

void NearestColour::Prepare(const RgbQuad* palette, uint32_t count) {
  count_ = count;
  const uint32_t padded = (count + kLanes - 1) / kLanes * kLanes;
  blue_.assign(padded, kUnreachable);
  green_.assign(padded, kUnreachable);
  red_.assign(padded, kUnreachable);
  for (uint32_t i = 0; i < count; ++i) {
    blue_[i] = palette[i].blue;
    green_[i] = palette[i].green;
    red_[i] = palette[i].red;
  }
  cache_.assign(size_t{1} << kCacheBits, CacheEntry{});
  stale_ = false;
}

// Distances are whole numbers below 2^24, so single-precision floats hold them exactly
// and the loop vectorises; the first entry with the smallest distance wins.
uint8_t NearestColour::Search(RgbQuad colour) const {
  const float b = colour.blue;
  const float g = colour.green;
  const float r = colour.red;
  const size_t padded = blue_.size();
  float distances[256];
  float best = kUnreachable * kUnreachable;
  for (size_t i = 0; i < padded; ++i) {
    const float db = blue_[i] - b;
    const float dg = green_[i] - g;
    const float dr = red_[i] - r;
    distances[i] = db * db + dg * dg + dr * dr;
    best = std::min(best, distances[i]);
  }
  const size_t index = static_cast<size_t>(std::find(distances, distances + padded, best) - distances);
  return static_cast<uint8_t>(index);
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

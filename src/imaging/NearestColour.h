#pragma once
// The nearest palette entry for a colour: squared distance over blue, green and red,
// the lowest index among equal distances. Answers are kept in a small colour-keyed table
// so that photographs, whose neighbouring pixels repeat colours, search rarely; the
// table gives exactly the answers of a full search and is emptied whenever the palette
// may have changed.
#include <cstdint>
#include <vector>

#include "imaging/ImageTypes.h"

namespace imaging {

class NearestColour {
 public:
  // The palette or the number of searched entries may have changed.
  void Invalidate() { stale_ = true; }
  // `palette` holds `count` entries (1 to 256) that are searched.
  uint8_t Find(const RgbQuad* palette, uint32_t count, RgbQuad colour);

 private:
  struct CacheEntry {
    uint32_t key = 0;  // blue | green << 8 | red << 16 | kValid, or 0 when empty
    uint8_t index = 0;
  };
  static constexpr uint32_t kValid = 1u << 24;
  static constexpr uint32_t kCacheBits = 15;

  void Prepare(const RgbQuad* palette, uint32_t count);
  uint8_t Search(RgbQuad colour) const;

  bool stale_ = true;
  uint32_t count_ = 0;
  // Palette channels as floats, padded to a multiple of 8 entries that can never win.
  std::vector<float> blue_, green_, red_;
  std::vector<CacheEntry> cache_;
};

}  // namespace imaging

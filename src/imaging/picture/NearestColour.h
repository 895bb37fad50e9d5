#pragma once
// The nearest palette entry for a colour: squared distance over blue, green and red,
// the lowest index among equal distances. Two shortcuts give exactly the answers of a
// full search: colour space is cut into cubes, and each cube, when first met, lists the
// few entries that can be nearest anywhere inside it; answers are also kept in a small
// colour-keyed table, since photographs repeat colours. Both are dropped whenever the
// palette may have changed.
#include <cstdint>
#include <vector>

#include "imaging/picture/ImageTypes.h"

namespace imaging {

class NearestColour {
 public:
  // The palette or the number of searched entries may have changed.
  void Invalidate() { stale_ = true; }
  // `palette` holds `count` entries (1 to 256) that are searched.
  uint8_t Find(const RgbQuad* palette, uint32_t count, RgbQuad colour);

 private:
  struct Entry {
    int32_t blue, green, red;
    uint8_t index;
  };
  struct CacheEntry {
    uint32_t key = 0;  // blue | green << 8 | red << 16 | kValid, or 0 when empty
    uint8_t index = 0;
  };
  static constexpr uint32_t kValid = 1u << 24;
  static constexpr uint32_t kCacheBits = 15;
  static constexpr uint32_t kCubeShift = 4;  // cubes of 16 levels per channel
  static constexpr uint32_t kCubesPerChannel = 256 >> kCubeShift;
  static constexpr uint32_t kNoCandidates = 0xFFFFFFFF;

  void Prepare(const RgbQuad* palette, uint32_t count);
  uint32_t CubeCandidates(uint32_t cube);
  uint8_t Search(RgbQuad colour);

  bool stale_ = true;
  uint32_t count_ = 0;
  std::vector<Entry> entries_;  // the searched palette entries, in index order
  // Per cube: offset of its candidate list in candidates_ (which ends with a count), or
  // kNoCandidates while the cube has not been met.
  std::vector<uint32_t> cubeLists_;
  std::vector<Entry> candidates_;
  std::vector<CacheEntry> cache_;
};

}  // namespace imaging

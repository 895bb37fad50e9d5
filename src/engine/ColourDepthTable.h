#pragma once
// The entries of the "Set color depth:" list: a text and the bits per pixel it requests.
// Built once, never changed.
#include <cstdint>
#include <string>
#include <vector>

struct ColourDepthEntry {
  std::wstring text;
  int32_t bitsPerPixel;  // 0 keeps the picture's depth
};

class ColourDepthTable {
 public:
  ColourDepthTable();

  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // nullptr for a position outside the table (a stored value is not checked on reading).
  const ColourDepthEntry* At(int32_t index) const;

 private:
  std::vector<ColourDepthEntry> entries_;
};

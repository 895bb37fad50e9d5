/*
 * Maps a list position to its text and depth; the two numbers differ at the end, where position 9
 * means 24 bits, so callers must go through At.
 */
#include "engine/ColourDepthTable.h"

ColourDepthTable::ColourDepthTable()
    : entries_{
          {L"Remain Original", 0},  {L"1 bit per pixel", 1}, {L"2 bit per pixel", 2}, {L"3 bit per pixel", 3},
          {L"4 bit per pixel", 4},  {L"5 bit per pixel", 5}, {L"6 bit per pixel", 6}, {L"7 bit per pixel", 7},
          {L"8 bit per pixel", 8},  {L"24 bit per pixel", 24},
      } {}

const ColourDepthEntry* ColourDepthTable::At(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &entries_[static_cast<size_t>(index)];
}

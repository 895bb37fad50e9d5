#pragma once
// The output formats of the "Output format:" list, in list order: the entries of the
// picture format table that carry a list position. Built once before the main window
// exists, never changed, read by both threads.
#include <cstdint>
#include <vector>

#include "imaging/formats/ImageFormats.h"

using FormatEntry = ImageFormat;

class FormatTable {
 public:
  FormatTable();

  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // nullptr for a position outside the table (a stored value is not checked on reading).
  const FormatEntry* At(int32_t index) const;

 private:
  std::vector<const FormatEntry*> entries_;
};

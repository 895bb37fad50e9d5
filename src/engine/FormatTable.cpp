/*
 * Places each listed picture format at its own list position and looks entries up by checked
 * index; a position no format claims stays nullptr.
 */
#include "engine/FormatTable.h"

FormatTable::FormatTable() {
  for (const ImageFormat& format : ImageFormats()) {
    if (format.listPosition == ImageFormat::kNotListed) continue;
    const auto position = static_cast<size_t>(format.listPosition);
    if (entries_.size() <= position) entries_.resize(position + 1);
    entries_[position] = &format;
  }
}

const FormatEntry* FormatTable::At(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return entries_[static_cast<size_t>(index)];
}

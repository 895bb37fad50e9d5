#pragma once
// The output formats of the "Output format:" list, in list order. Built once before the
// main window exists, never changed, read by both threads.
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/ImageTypes.h"

struct FormatEntry {
  ImageType typeCode;        // kImageNone: keep the type the picture was loaded in
  std::wstring description;  // the line of the Format list
  std::wstring extension;    // with its leading dot; empty for "Remain original format"
  std::wstring filter;       // file-dialog patterns of the kinds the entry covers

  // The type to save with, given the type the picture was loaded in.
  uint32_t OutputType(uint32_t loadedType) const;
  // The extension without its dots ("jpg"), as the rename template shows it.
  std::wstring ResultExtension() const;
};

class FormatTable {
 public:
  FormatTable();

  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // nullptr for a position outside the table (a stored value is not checked on reading).
  const FormatEntry* At(int32_t index) const;

 private:
  std::vector<FormatEntry> entries_;
};

#pragma once
// The stored settings that shape the conversion of each file, read together from one
// snapshot of the store so that a run writes every file the same way even while the
// window changes the store.
#include <cstdint>
#include <string>

#include "settings/SettingsStore.h"
#include "settings/StoredSettings.h"

struct ConversionOptions {
  // List positions. One outside its table (possible only in a hand-edited registry)
  // counts as 0, the entry the window's lists show for it.
  int32_t format = 0;      // FormatTable
  int32_t bpp = 0;         // ColourDepthTable
  int32_t resizeType = 0;  // ResizerTable
  int32_t width = 100;
  int32_t height = 100;
  int32_t percentage = 100;
  std::wstring destPath;  // as stored
  bool saveFolderStructure = false;
  bool fileNameUppercase = false;
  bool overwriteExistingFile = false;
  bool normalize = false;
  bool grayScale = false;
  bool negative = false;
  bool mirror = false;
  bool flip = false;
  int32_t quality = kDefaultQuality;  // of lossy outputs, always 1..100
  bool shrinkOnly = false;            // a resize never enlarges
  MetadataChoice metadata = kMetadataKeepAll;
  bool keepFileDates = false;  // outputs get their sources' file times

  static ConversionOptions FromStore(SettingsStore& store);
};

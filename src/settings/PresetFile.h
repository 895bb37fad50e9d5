#pragma once
// Presets as a file in the registry-export syntax, one section a preset:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Tellbrook\Quenvar\Presets\Web - AVIF 1920]
//   "Format"=dword:00000010
//   ...
//
// which the registry editor also reads, and writes for the Presets key.
#include <string>
#include <vector>

#include "settings/Presets.h"

// Writes the named presets (every one when `names` is empty), in the order given, to
// `file`, replacing it. False with the reason when a preset is missing or the file cannot
// be written.
bool ExportPresets(const PresetStore& presets, const std::vector<std::wstring>& names, const std::wstring& file,
                   std::wstring& error);

struct PresetImport {
  std::vector<std::wstring> names;    // the presets stored, in the file's order
  std::vector<std::wstring> skipped;  // "preset: value" for each value no setting takes
};

// Stores every preset of the file, replacing presets of the same names, with the values
// that name a preset setting and have its type. The file is taken whole or not at all:
// false with the reason, and nothing stored, when it cannot be read, is no export, holds a
// key that is no preset of this program, a name that is refused or a preset without one
// value to take.
bool ImportPresets(const PresetStore& presets, const std::wstring& file, PresetImport& result, std::wstring& error);

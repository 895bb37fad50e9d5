#pragma once
#include <string>
#include <vector>

namespace dovrelle {

// The most presets a menu lists by name; "More..." opens the program for the rest.
inline constexpr size_t kMostPresetsListed = 16;

// The names of the saved presets, the subkeys of
// HKEY_CURRENT_USER\Software\Tellbrook\Quenvar\Presets, sorted without regard to case;
// empty when there are none. Read afresh on every call, so a menu shows what the program
// has saved up to the moment it opens. A name holding a line break is left out: the
// program's response file (ProgramStart.h) keeps one name or path per line.
std::vector<std::wstring> ReadPresetNames();

}  // namespace dovrelle

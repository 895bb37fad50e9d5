#pragma once
// Presets: named sets of conversion settings, kept below the program's key as
// Presets\<name> with the value names and types of the settings themselves, so that the
// window and the command line share one set. A preset saved from the settings holds every
// preset setting; one may hold fewer (the starter presets leave the folders and the naming
// alone, a preset saved before a setting existed lacks it). Loading sets what the preset
// holds and leaves every other value as it was, so a store that starts from the defaults
// keeps the defaults for what the preset lacks.
#include <optional>
#include <string>
#include <vector>

#include "platform/RegistryFile.h"
#include "settings/SettingsStore.h"

// The longest preset name, in characters.
inline constexpr size_t kLongestPresetName = 64;

// Whether a stored setting goes into presets: every one but where the pictures come from
// (SourcePath) and the window's own state (Panel0 to Panel4, ChosenPreset, AlsoWrite); the
// window's placement is no stored setting of the store.
bool IsPresetSetting(const std::wstring& key);

// Why `name` cannot name a preset, or "" when it can: it must not be empty, hold a "\"
// (the registry's separator) or a control character, or be longer than 64 characters.
std::wstring PresetNameProblem(const std::wstring& name);

// Several preset names as one text (AlsoWrite): each name ended by a "\", which no name
// holds. Reading one back drops what cannot name a preset.
std::wstring PresetNameList(const std::vector<std::wstring>& names);
std::vector<std::wstring> PresetNamesIn(const std::wstring& list);

// The values of one preset by setting name, each a REG_SZ or REG_DWORD as the settings
// store them.
using PresetValues = platform::RegistryValues;

// Every preset setting of the store.
PresetValues PresetValuesOf(const SettingsStore& store);
// Sets each value the preset holds into the store.
void ApplyPreset(const PresetValues& values, SettingsStore& store);
// Whether the store already holds every value of the preset.
bool StoreHolds(const PresetValues& values, const SettingsStore& store);
// The values that name a preset setting and have the type the settings reader takes for
// it, in the form the settings are written in; the names of the others go to `skipped`.
PresetValues KnownPresetValues(const PresetValues& values, std::vector<std::wstring>& skipped);

class PresetStore {
 public:
  // The presets below HKEY_CURRENT_USER\Software\<settingsSubPath>. When there is no
  // Presets key at all (the first start) it is given the starter presets; once it exists
  // it stays, so deleting every preset does not bring them back.
  explicit PresetStore(const std::wstring& settingsSubPath);

  // Every name, sorted without regard to case.
  std::vector<std::wstring> Names() const;
  // The stored spelling of the preset that `name` names in any case (as the Windows
  // registry finds keys); nothing when there is none.
  std::optional<std::wstring> Find(const std::wstring& name) const;
  // The preset's known values; false when there is no such preset.
  bool Read(const std::wstring& name, PresetValues& values) const;
  // Replaces the preset of that name, in any case, by the known values, under this
  // spelling. False when the name is refused, no value is known or a write fails.
  bool Write(const std::wstring& name, const PresetValues& values) const;
  bool Delete(const std::wstring& name) const;

  // Read and ApplyPreset; Write of PresetValuesOf.
  bool Load(const std::wstring& name, SettingsStore& store) const;
  bool Save(const std::wstring& name, const SettingsStore& store) const;

  // "Software\...\Presets", the key that holds one subkey per preset.
  const std::wstring& PresetsPath() const { return presetsPath_; }
  std::wstring KeyPath(const std::wstring& name) const { return presetsPath_ + L"\\" + name; }

 private:
  std::wstring presetsPath_;  // "Software\...\Presets"
};

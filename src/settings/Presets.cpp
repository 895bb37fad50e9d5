/*
 * Turns the conversion settings of a SettingsStore into sets of registry values and back, and
 * keeps each set as a subkey of its own. Saving runs PresetValuesOf and then Write; loading runs
 * Read and then ApplyPreset. Both Read and Write pass their values through KnownPresetValues, so
 * what is stored or handed out is cut down to known settings in their written form. The table
 * kStoredSettings decides names and kinds throughout. PresetStore holds nothing but the path and
 * asks the registry afresh at each call.
 */
#include "settings/Presets.h"

#include <algorithm>

#include "platform/CaseFold.h"
#include "platform/Registry.h"
#include "platform/Strings.h"
#include "settings/RegistryKey.h"
#include "settings/StarterPresets.h"
#include "settings/StoredSettings.h"

namespace {

// The registry form of one store value of the setting.
platform::RegistryValue StoreValue(const StoredSetting& setting, SettingsStore& store) {
  // The getters add a key the store lacks and so are not const; callers pass a copy of their own.
  switch (setting.kind) {
    case SettingKind::String:
      return StringValue(store.Strings(setting.key));
    case SettingKind::Integer:
      // The cast keeps the bits: -1 is stored as 0xFFFFFFFF, and ApplyPreset casts it back to -1.
      return DwordValue(static_cast<uint32_t>(store.Integers(setting.key)));
    case SettingKind::Flag:
      break;
  }
  return DwordValue(store.Flags(setting.key) ? 1 : 0);
}

// The value in the form the setting is written in, when the settings reader takes it.
std::optional<platform::RegistryValue> Normalised(const StoredSetting& setting, const platform::RegistryValue& value) {
  if (setting.kind == SettingKind::String) {
    const std::optional<std::wstring> text = StringOf(value);
    if (!text) return std::nullopt;
    // Rebuilding the value turns REG_EXPAND_SZ and REG_MULTI_SZ into a REG_SZ with a single
    // closing zero.
    return StringValue(*text);
  }
  const std::optional<uint32_t> number = DwordOf(value);
  if (!number) return std::nullopt;
  // A flag of 7 becomes 1, while an integer of 7 stays 7; integers get no range check here.
  return DwordValue(setting.kind == SettingKind::Flag ? (*number != 0 ? 1 : 0) : *number);
}

// Characters, not UTF-16 units: a character outside the BMP counts once on Windows too.
size_t CharacterCount(const std::wstring& text) {
  const std::u16string units = platform::ToUtf16(text);
  // Low surrogates are left out, so a pair counts by its high half: U+1F600 is D83D DE00 and
  // counts as 1.
  return static_cast<size_t>(
      std::count_if(units.begin(), units.end(), [](char16_t unit) { return unit < 0xDC00 || unit > 0xDFFF; }));
}

}  // namespace

bool IsPresetSetting(const std::wstring& key) {
  if (key == keys::SourcePath || key == keys::ChosenPreset || key == keys::AlsoWrite) return false;
  // The bound must match the Panel rows of kStoredSettings: a Panel5 added there alone would count
  // as a preset setting.
  for (int panel = 0; panel < 5; ++panel) {
    if (key == keys::Panel(panel)) return false;
  }
  return StoredSettingNamed(key) != nullptr;
}

std::wstring PresetNameProblem(const std::wstring& name) {
  if (name.empty()) return L"a preset needs a name";
  if (name.find(L'\\') != std::wstring::npos) return L"a preset name cannot hold a \"\\\"";
  if (std::any_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x20 || c == 0x7F; })) {
    return L"a preset name cannot hold a control character";
  }
  if (CharacterCount(name) > kLongestPresetName) {
    return L"a preset name has at most " + std::to_wstring(kLongestPresetName) + L" characters";
  }
  return L"";
}

std::wstring PresetNameList(const std::vector<std::wstring>& names) {
  std::wstring list;
  // Names are not checked here; one holding a "\" would read back as two.
  for (const std::wstring& name : names) list += name + L'\\';
  return list;
}

std::vector<std::wstring> PresetNamesIn(const std::wstring& list) {
  std::vector<std::wstring> names;
  size_t start = 0;
  while (start < list.size()) {
    // A last name without its "\" runs to the end of the text: "A\B" gives "A" from 0 to 1, then
    // "B" from 2 to 3, and start 4 ends the loop.
    const size_t end = std::min(list.find(L'\\', start), list.size());
    std::wstring name = list.substr(start, end - start);
    // This also drops the empty piece between two separators in a row.
    if (PresetNameProblem(name).empty()) names.push_back(std::move(name));
    start = end + 1;
  }
  return names;
}

PresetValues PresetValuesOf(const SettingsStore& store) {
  // The copy allows the non-const getters and takes all values from one moment, even while another
  // thread writes the store.
  SettingsStore snapshot(store);
  PresetValues values;
  for (const StoredSetting& setting : kStoredSettings) {
    if (IsPresetSetting(setting.key)) values[setting.key] = StoreValue(setting, snapshot);
  }
  return values;
}

void ApplyPreset(const PresetValues& values, SettingsStore& store) {
  for (const auto& [name, value] : values) {
    const StoredSetting* setting = StoredSettingNamed(name);
    // Checked again here because the map may come unfiltered: SourcePath and the window's state
    // must not change through a preset.
    if (setting == nullptr || !IsPresetSetting(name)) continue;
    switch (setting->kind) {
      case SettingKind::String:
        // A value of the wrong type leaves the store's own in place, for the other kinds too.
        if (const auto text = StringOf(value)) store.SetString(name, *text);
        break;
      case SettingKind::Integer:
        if (const auto number = DwordOf(value)) store.SetInteger(name, static_cast<int32_t>(*number));
        break;
      case SettingKind::Flag:
        if (const auto number = DwordOf(value)) store.SetFlag(name, *number != 0);
        break;
    }
  }
}

bool StoreHolds(const PresetValues& values, const SettingsStore& store) {
  // The preset is applied to a copy and the outcome compared, so a flag of 7 matches true, and a
  // value ApplyPreset would not take counts as no difference. An empty preset is held by any
  // store.
  SettingsStore applied(store);
  ApplyPreset(values, applied);
  SettingsStore snapshot(store);
  for (const auto& [name, value] : values) {
    const StoredSetting* setting = StoredSettingNamed(name);
    if (setting == nullptr || !IsPresetSetting(name)) continue;
    // Comparing the bytes is enough: both sides come from StoreValue for the same setting and so
    // have the same type.
    if (StoreValue(*setting, applied).data != StoreValue(*setting, snapshot).data) return false;
  }
  return true;
}

PresetValues KnownPresetValues(const PresetValues& values, std::vector<std::wstring>& skipped) {
  PresetValues known;
  for (const auto& [name, value] : values) {
    const StoredSetting* setting = IsPresetSetting(name) ? StoredSettingNamed(name) : nullptr;
    std::optional<platform::RegistryValue> normalised;
    if (setting != nullptr) normalised = Normalised(*setting, value);
    if (normalised) {
      known[name] = std::move(*normalised);
    } else {
      skipped.push_back(name);
    }
  }
  return known;
}

PresetStore::PresetStore(const std::wstring& settingsSubPath)
    : presetsPath_(L"Software\\" + settingsSubPath + L"\\Presets") {
  std::vector<std::wstring> names;
  // A Presets key without subkeys must end here as well, or deleted starter presets would return
  // at the next start.
  if (platform::ListRegistrySubkeys(presetsPath_, names)) return;
  for (const auto& [name, values] : StarterPresets()) Write(name, values);
}

std::vector<std::wstring> PresetStore::Names() const {
  std::vector<std::wstring> names;
  platform::ListRegistrySubkeys(presetsPath_, names);
  // Subkeys with a refused name are hidden here, which also keeps Find, Read and Delete from
  // reaching them.
  std::erase_if(names, [](const std::wstring& name) { return !PresetNameProblem(name).empty(); });
  std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    const std::wstring foldedA = platform::CaseFolded(a);
    const std::wstring foldedB = platform::CaseFolded(b);
    // Names equal but for case fall back to the exact spelling, so the order is the same at every
    // call: "Web" before "web".
    return foldedA != foldedB ? foldedA < foldedB : a < b;
  });
  return names;
}

std::optional<std::wstring> PresetStore::Find(const std::wstring& name) const {
  const std::wstring folded = platform::CaseFolded(name);
  const std::vector<std::wstring> names = Names();
  // An exact spelling first: on POSIX two presets may differ in case alone.
  if (std::find(names.begin(), names.end(), name) != names.end()) return name;
  // Names() is sorted, so of several matches the first in that order wins: with "WEB" and "web"
  // stored, "Web" finds "WEB".
  for (const std::wstring& stored : names) {
    if (platform::CaseFolded(stored) == folded) return stored;
  }
  return std::nullopt;
}

bool PresetStore::Read(const std::wstring& name, PresetValues& values) const {
  values.clear();
  const std::optional<std::wstring> stored = Find(name);
  if (!stored) return false;
  PresetValues raw;
  // Values in the key that the table does not name are never asked for, so they are ignored rather
  // than reported.
  for (const StoredSetting& setting : kStoredSettings) {
    platform::RegistryValue value;
    if (platform::ReadRegistryValue(KeyPath(*stored), setting.key, value)) raw[setting.key] = std::move(value);
  }
  std::vector<std::wstring> skipped;
  values = KnownPresetValues(raw, skipped);
  // True means that the preset exists; `values` may still be empty when none of its values could
  // be taken.
  return true;
}

bool PresetStore::Write(const std::wstring& name, const PresetValues& values) const {
  std::vector<std::wstring> skipped;
  const PresetValues known = KnownPresetValues(values, skipped);
  // Both checks come before the deletion below, so a refused name or an empty set leaves the
  // stored preset as it was.
  if (!PresetNameProblem(name).empty() || known.empty()) return false;
  // Every spelling of the name goes, so that the preset holds these values alone.
  const std::wstring folded = platform::CaseFolded(name);
  for (const std::wstring& stored : Names()) {
    if (platform::CaseFolded(stored) == folded && !platform::DeleteRegistryKey(KeyPath(stored))) return false;
  }
  bool ok = true;
  // The write stands before `&& ok` so that one failure does not stop the remaining values from
  // being written.
  for (const auto& [setting, value] : known) ok = platform::WriteRegistryValue(KeyPath(name), setting, value) && ok;
  return ok;
}

bool PresetStore::Delete(const std::wstring& name) const {
  const std::optional<std::wstring> stored = Find(name);
  return stored && platform::DeleteRegistryKey(KeyPath(*stored));
}

bool PresetStore::Load(const std::wstring& name, SettingsStore& store) const {
  PresetValues values;
  // On failure the store has not been touched.
  if (!Read(name, values)) return false;
  ApplyPreset(values, store);
  return true;
}

bool PresetStore::Save(const std::wstring& name, const SettingsStore& store) const {
  // The set is complete, so saving over a starter preset also gives it the folder and naming
  // settings it had left out.
  return Write(name, PresetValuesOf(store));
}

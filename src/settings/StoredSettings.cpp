/*
 * Defines the one table of stored settings, with the kind and default of each, and the lookups
 * built on it. PutDefaults fills a store from the table, and StoredSettingNamed finds a row by its
 * name. Presets walk the same table, so a new row becomes part of them unless IsPresetSetting
 * excludes it.
 */
#include "settings/StoredSettings.h"

// The size here and in the header must equal the number of rows: too many do not compile, too few
// leave rows with a null key that the loops would read. A String row needs a non-null default,
// because PutDefaults makes a text of it. Each name must match its constant in `keys`, as nothing
// ties the two together.
const std::array<StoredSetting, 42> kStoredSettings = {{
    {L"SourcePath", SettingKind::String, L"", 0},
    {L"DestPath", SettingKind::String, L"", 0},
    {L"RenameCommand", SettingKind::String, L"{name}.{ext}", 0},
    {L"OverwriteExistingFile", SettingKind::Flag, nullptr, 0},
    {L"UseSourceFolder", SettingKind::Flag, nullptr, 0},
    {L"IncludingSubfolders", SettingKind::Flag, nullptr, 0},
    {L"FileNameUppercase", SettingKind::Flag, nullptr, 0},
    {L"GrayScale", SettingKind::Flag, nullptr, 0},
    {L"Normalize", SettingKind::Flag, nullptr, 0},
    {L"Negative", SettingKind::Flag, nullptr, 0},
    {L"Mirror", SettingKind::Flag, nullptr, 0},
    {L"Flip", SettingKind::Flag, nullptr, 0},
    {L"Format", SettingKind::Integer, nullptr, 0},
    {L"BPP", SettingKind::Integer, nullptr, 0},
    {L"ResizeType", SettingKind::Integer, nullptr, 0},
    {L"Width", SettingKind::Integer, nullptr, 100},
    {L"Height", SettingKind::Integer, nullptr, 100},
    {L"Percentage", SettingKind::Integer, nullptr, 100},
    {L"NavigateAfterConversion", SettingKind::Flag, nullptr, 1},
    {L"SaveFolderStructure", SettingKind::Flag, nullptr, 0},
    {L"Quality", SettingKind::Integer, nullptr, kDefaultQuality},
    {L"ShrinkOnly", SettingKind::Flag, nullptr, 0},
    {L"Metadata", SettingKind::Integer, nullptr, 0},
    {L"KeepFileDates", SettingKind::Flag, nullptr, 0},
    {L"RawDevelop", SettingKind::Integer, nullptr, 0},
    {L"MaxFileSize", SettingKind::Integer, nullptr, 0},
    {L"MinQuality", SettingKind::Integer, nullptr, kDefaultMinQuality},
    {L"CropRatio", SettingKind::String, L"", 0},
    {L"CropAnchor", SettingKind::Integer, nullptr, 0},
    {L"PadCanvas", SettingKind::Flag, nullptr, 0},
    {L"CanvasColour", SettingKind::String, L"#FFFFFF", 0},
    {L"Rotate", SettingKind::Integer, nullptr, 0},
    {L"Resolution", SettingKind::Integer, nullptr, 0},
    {L"ChosenPreset", SettingKind::String, L"", 0},
    {L"AlsoWrite", SettingKind::String, L"", 0},
    {L"ShrinkOnLoad", SettingKind::Flag, nullptr, 0},
    {L"Frames", SettingKind::Integer, nullptr, kFramesFirst},
    {L"Panel0", SettingKind::Flag, nullptr, 0},
    {L"Panel1", SettingKind::Flag, nullptr, 0},
    {L"Panel2", SettingKind::Flag, nullptr, 0},
    {L"Panel3", SettingKind::Flag, nullptr, 0},
    {L"Panel4", SettingKind::Flag, nullptr, 0},
}};

void PutDefaults(SettingsStore& store) {
  // This overwrites what the store holds, so it belongs before LoadFromRegistry, which keeps the
  // current value where the registry has none.
  for (const StoredSetting& setting : kStoredSettings) {
    switch (setting.kind) {
      case SettingKind::String:
        store.SetString(setting.key, setting.defaultString);
        break;
      case SettingKind::Integer:
        store.SetInteger(setting.key, setting.defaultNumber);
        break;
      case SettingKind::Flag:
        store.SetFlag(setting.key, setting.defaultNumber != 0);
        break;
    }
  }
}

const StoredSetting* StoredSettingNamed(const std::wstring& key) {
  for (const StoredSetting& setting : kStoredSettings) {
    // The comparison is exact, so "format" does not find "Format". The pointer leads into the
    // table itself and stays valid while the program runs.
    if (key == setting.key) return &setting;
  }
  return nullptr;
}

// Panel(3) gives "Panel3". The index is not checked: Panel(5) gives a name that the table does not
// hold.
std::wstring keys::Panel(int index) { return L"Panel" + std::to_wstring(index); }

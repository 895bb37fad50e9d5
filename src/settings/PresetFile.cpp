/*
 * Moves presets between the store and a registry export file. Export looks up each name, collects
 * the values and writes them in one go, so an unknown name fails before the file is touched.
 * Import checks every key of the file before it stores the first preset, so a file refused for its
 * content changes nothing in the store.
 */
#include "settings/PresetFile.h"

#include "platform/CaseFold.h"
#include "platform/Files.h"
#include "platform/RegistryFile.h"

bool ExportPresets(const PresetStore& presets, const std::vector<std::wstring>& names, const std::wstring& file,
                   std::wstring& error) {
  std::vector<platform::RegistryKeyText> keys;
  // An empty list of names stands for all presets.
  for (const std::wstring& name : names.empty() ? presets.Names() : names) {
    const std::optional<std::wstring> stored = presets.Find(name);
    PresetValues values;
    if (!stored || !presets.Read(*stored, values)) {
      error = L"no preset named '" + name + L"'";
      return false;
    }
    keys.push_back({presets.KeyPath(*stored), std::move(values)});
  }
  if (!platform::ReplaceFileContents(file, platform::FormatRegistryExport(keys))) {
    error = L"cannot write " + file;
    return false;
  }
  return true;
}

bool ImportPresets(const PresetStore& presets, const std::wstring& file, PresetImport& result, std::wstring& error) {
  result = {};
  std::string text;
  if (!platform::ReadWholeFile(file, text)) {
    error = L"cannot read " + file;
    return false;
  }
  std::vector<platform::RegistryKeyText> keys;
  if (!platform::ParseRegistryExport(text, keys, error)) return false;
  // Both paths are folded before comparing, so a file that spells the key in another case is still
  // accepted.
  const std::wstring folder = platform::CaseFolded(presets.PresetsPath());
  const std::wstring prefix = folder + L"\\";
  std::vector<std::pair<std::wstring, PresetValues>> taken;
  for (const platform::RegistryKeyText& key : keys) {
    const std::wstring path = platform::CaseFolded(key.keyPath);
    // The registry editor's export of the Presets key begins with that key, which holds
    // no values.
    if (path == folder && key.values.empty()) continue;
    if (!path.starts_with(prefix)) {
      error = L"[HKEY_CURRENT_USER\\" + key.keyPath + L"] is no preset of this program";
      return false;
    }
    // The name is cut from the unfolded path, which keeps the spelling used in the file.
    const std::wstring name = key.keyPath.substr(prefix.size());
    if (const std::wstring problem = PresetNameProblem(name); !problem.empty()) {
      error = L"preset '" + name + L"': " + problem;
      return false;
    }
    std::vector<std::wstring> skipped;
    PresetValues values = KnownPresetValues(key.values, skipped);
    // Unknown settings do not stop the import; they are reported under their preset's name.
    for (const std::wstring& value : skipped) result.skipped.push_back(name + L": " + value);
    if (values.empty()) {
      error = L"preset '" + name + L"' holds no setting this program knows";
      return false;
    }
    taken.emplace_back(name, std::move(values));
  }
  if (taken.empty()) {
    error = L"the file holds no preset";
    return false;
  }
  for (const auto& [name, values] : taken) {
    // A failure here leaves the presets already written in the store, and result.names lists
    // exactly those.
    if (!presets.Write(name, values)) {
      error = L"cannot store preset '" + name + L"'";
      return false;
    }
    result.names.push_back(name);
  }
  return true;
}

/*
 * Carries out the preset actions of the command line and builds the settings that a run or a new
 * preset starts from. RunPresetAction opens the preset store and picks the action; results go to
 * console.out, refusals to console.err, and the exit status tells a usage error from a store that
 * failed. StartingStore is shared with the conversion, which calls it once for each output, and
 * its callers put the command line's options on top afterwards.
 */
#include "cli/CliPresets.h"

#include "platform/Strings.h"
#include "settings/PresetFile.h"
#include "settings/Presets.h"
#include "settings/StoredSettings.h"

namespace {

constexpr int kExitStoreFailed = 1;
constexpr int kExitUsage = 2;

// Returns the status it is given, so a caller can print the problem and leave in one statement.
int Refuse(const CliConsole& console, const std::wstring& problem, int status = kExitUsage) {
  console.err << "quenvar-cli: " << platform::ToUtf8(problem) << '\n' << std::flush;
  return status;
}

std::wstring NoSuchPreset(const std::wstring& name) { return L"no preset named '" + name + L"' (see --list-presets)"; }

// The one preset a preset action may take.
std::optional<std::wstring> FirstPreset(const CliRequest& request) {
  // Looking at the front is enough, since ParseCommandLine refuses a second --preset for a preset
  // action.
  if (request.presets.empty()) return std::nullopt;
  return request.presets.front();
}

int SavePreset(const CliRequest& request, const PresetStore& presets, const CliConsole& console) {
  SettingsStore store;
  std::wstring error;
  // The options go on after the starting store is filled, so they override the defaults, the saved
  // settings and the preset alike.
  if (!StartingStore(request, FirstPreset(request), store, error)) return Refuse(console, error);
  ApplyOptionsToStore(request, store);
  // Where the pictures go is each run's DEST, so a preset from the command line leaves it
  // to the run (or, in the window, to the panels).
  PresetValues values = PresetValuesOf(store);
  values.erase(keys::DestPath);
  values.erase(keys::UseSourceFolder);
  if (!presets.Write(request.presetName, values)) {
    return Refuse(console, L"cannot store preset '" + request.presetName + L"'", kExitStoreFailed);
  }
  console.out << "saved preset '" << platform::ToUtf8(request.presetName) << "'\n" << std::flush;
  return 0;
}

int ImportPresets(const CliRequest& request, const PresetStore& presets, const CliConsole& console) {
  PresetImport imported;
  std::wstring error;
  // This is the four-argument overload, not a call of the function itself. A file it refuses
  // counts as a usage error, hence the default status.
  if (!ImportPresets(presets, request.presetFile, imported, error)) {
    return Refuse(console, L"preset file " + request.presetFile + L" refused: " + error);
  }
  for (const std::wstring& skipped : imported.skipped) {
    console.err << "quenvar-cli: left out " << platform::ToUtf8(skipped) << " (no setting of that name and type)\n";
  }
  for (const std::wstring& name : imported.names) console.out << "imported preset '" << platform::ToUtf8(name) << "'\n";
  console.out << std::flush;
  console.err << std::flush;
  return 0;
}

}  // namespace

bool StartingStore(const CliRequest& request, const std::optional<std::wstring>& preset, SettingsStore& store,
                   std::wstring& error) {
  // The order decides who wins: each later layer writes over the earlier one.
  PutDefaults(store);
  if (request.useSaved) store.LoadFromRegistry(kSettingsSubPath);
  if (!preset) return true;
  const PresetStore presets(kSettingsSubPath);
  // The name as Find returns it, not as it was typed, is loaded and then recorded as the chosen
  // preset.
  const std::optional<std::wstring> stored = presets.Find(*preset);
  if (!stored || !presets.Load(*stored, store)) {
    error = NoSuchPreset(*preset);
    return false;
  }
  store.SetString(keys::ChosenPreset, *stored);
  return true;
}

int RunPresetAction(const CliRequest& request, const CliConsole& console) {
  const PresetStore presets(kSettingsSubPath);
  switch (request.action) {
    case CliRequest::Action::ListPresets:
      for (const std::wstring& name : presets.Names()) console.out << platform::ToUtf8(name) << '\n';
      console.out << std::flush;
      return 0;
    case CliRequest::Action::SavePreset:
      return SavePreset(request, presets, console);
    case CliRequest::Action::DeletePreset: {
      const std::optional<std::wstring> stored = presets.Find(request.presetName);
      if (!stored) return Refuse(console, NoSuchPreset(request.presetName));
      if (!presets.Delete(*stored)) return Refuse(console, L"cannot delete preset '" + *stored + L"'", kExitStoreFailed);
      console.out << "deleted preset '" << platform::ToUtf8(*stored) << "'\n" << std::flush;
      return 0;
    }
    case CliRequest::Action::ExportPresets: {
      std::vector<std::wstring> names;
      if (const std::optional<std::wstring> preset = FirstPreset(request)) {
        if (!presets.Find(*preset)) return Refuse(console, NoSuchPreset(*preset));
        names.push_back(*preset);
      }
      std::wstring error;
      if (!ExportPresets(presets, names, request.presetFile, error)) return Refuse(console, error, kExitStoreFailed);
      // An empty list stands for every preset, so the number then comes from the store; with
      // --preset it is 1 and the message uses the singular.
      const size_t count = names.empty() ? presets.Names().size() : 1;
      console.out << "exported " << count << (count == 1 ? " preset" : " presets") << " to "
                  << platform::ToUtf8(request.presetFile) << '\n'
                  << std::flush;
      return 0;
    }
    case CliRequest::Action::ImportPresets:
      return ImportPresets(request, presets, console);
    default:
      // Conversion, help, version and the format list are handled by RunQuenvarCli before it calls
      // this function.
      return kExitUsage;
  }
}

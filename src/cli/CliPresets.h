#pragma once
// quenvar-cli's preset actions and the store a run starts from. The presets are the
// window's own (the registry on Windows, the key files on POSIX).
#include <string>

#include "cli/CliRun.h"
#include "cli/CommandLine.h"
#include "settings/SettingsStore.h"

// The defaults, then the saved settings (--saved), then `preset` when there is one; the
// options are not applied yet. False with a usage error when the preset does not exist.
bool StartingStore(const CliRequest& request, const std::optional<std::wstring>& preset, SettingsStore& store,
                   std::wstring& error);

// Runs --list-presets, --save-preset, --delete-preset, --export-presets or
// --import-presets. Exit status: 0 done, 1 a preset could not be stored, 2 a usage error.
int RunPresetAction(const CliRequest& request, const CliConsole& console);

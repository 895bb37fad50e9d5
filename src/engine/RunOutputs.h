#pragma once
// The outputs of one conversion run: each source is read once and becomes one file (or
// one per frame) for each output, in output order, each output with its own snapshot of
// the settings and its own rename template and counter.
#include <string>
#include <vector>

#include "engine/ConversionOptions.h"
#include "naming/NameTemplate.h"
#include "settings/SettingsStore.h"

struct RunOutput {
  explicit RunOutput(SettingsStore& settings);

  ConversionOptions options;
  NameTemplate nameTemplate;  // used in the files' turns, one at a time
};

// "" when the outputs may go together in one run; otherwise why not, naming the outputs
// by number from 1: two outputs with the same destination (folder, or the source folder,
// and whether subfolders are mirrored), rename template, upper-casing and written
// extension would write the same paths for every file. Outputs whose paths meet for some
// files only (one keeps the format, one writes JPEG) are fine: the run writes such a file
// in output order, as it writes files of the listing that meet in one name.
std::wstring OutputsProblem(const std::vector<SettingsStore>& outputs);

#pragma once
// The options of quenvar-cli, parsed into what the run needs. Each option maps to one
// stored setting; see ApplyToStore.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/ShapeOptions.h"
#include "settings/SettingsStore.h"

struct ResizeChoice {
  int32_t resizeType = 0;  // ResizerTable position
  std::optional<int32_t> width;
  std::optional<int32_t> height;
  std::optional<int32_t> percentage;
  bool shrinkOnly = false;  // the geometry ended in ">"
};

struct CliRequest {
  enum class Action {
    Convert,
    Help,
    Version,
    ListFormats,
    // The preset actions convert nothing and take no SOURCE.
    ListPresets,
    SavePreset,
    DeletePreset,
    ExportPresets,
    ImportPresets,
  };
  Action action = Action::Convert;

  std::wstring source;
  std::optional<std::wstring> destination;  // none: the source folder itself

  std::optional<int32_t> format;  // FormatTable position
  std::optional<int32_t> bpp;     // ColourDepthTable position
  std::optional<ResizeChoice> resize;
  std::optional<int32_t> quality;   // 1..100
  std::optional<int32_t> metadata;  // MetadataChoice
  std::optional<int32_t> rawDevelop;  // RawDevelop
  std::optional<int32_t> frames;    // FramesChoice
  std::optional<std::wstring> renameCommand;
  ShapeRequest shape;
  // Keys of the stored flags an option switched on (flags cannot be switched off;
  // without --saved they start off).
  std::set<std::wstring> flagsOn;

  // --preset: the presets a run's outputs start from, one output each in order; or the one
  // --save-preset starts from, or --export-presets writes.
  std::vector<std::wstring> presets;
  std::wstring presetName;  // --save-preset, --delete-preset
  std::wstring presetFile;  // --export-presets, --import-presets

  int filesAtOnce = 0;    // -j; 0: one per core
  uint64_t memoryMegabytes = 0;  // --memory; 0: a quarter of the physical memory
  bool useSaved = false;  // --saved
  bool save = false;      // --save
  bool quiet = false;
  bool verbose = false;
};

// The most files -j may ask to convert at once.
constexpr int kMostFilesAtOnce = 64;

// Parses the arguments after the program name. On a usage error answers false with a
// one-line description of the problem in `error`.
bool ParseCommandLine(const std::vector<std::wstring>& args, CliRequest& request, std::wstring& error);

// Writes the request's choices into `store` (which holds the defaults, the saved settings
// or a preset): SOURCE as SourcePath, DEST or the source folder as DestPath, and
// ApplyOptionsToStore.
void ApplyToStore(const CliRequest& request, SettingsStore& store);

// Each option given as its setting. Without --saved, NavigateAfterConversion is off
// unless --open.
void ApplyOptionsToStore(const CliRequest& request, SettingsStore& store);

// The format's command-line name: its extension without the dot, "keep" for entry 0.
std::wstring FormatName(int32_t position);

// A SOURCE that names an existing file stands for that file's folder.
std::wstring SourceFolderOf(const std::wstring& path);

std::string UsageText();

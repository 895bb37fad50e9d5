#pragma once
// The options that shape each output: --max-size, --crop, --anchor, --pad, --rotate and
// --dpi, each with its stored setting.
#include <cstdint>
#include <optional>
#include <string>

#include "settings/SettingsStore.h"

struct ResizeChoice;

struct PadChoice {
  int32_t width = 0;
  int32_t height = 0;
  std::optional<std::wstring> colour;  // as stored: "#RRGGBB" or "none"
};

struct ShapeRequest {
  std::optional<int32_t> maxFileSize;  // KB
  std::optional<std::wstring> crop;    // as stored
  std::optional<int32_t> anchor;       // position in kAnchorNames
  std::optional<PadChoice> pad;
  std::optional<int32_t> rotate;      // 90, 180, 270 (or 0)
  std::optional<int32_t> resolution;  // dpi
};

bool IsShapeOption(const std::wstring& option);

// Reads the value of a shape option into `shape`; false with a one-line reason when the
// value is not one the option takes.
bool ParseShapeOption(const std::wstring& option, const std::wstring& value, ShapeRequest& shape,
                      std::wstring& error);

// A canvas is the resize box: --pad and a --resize box of another size cannot both hold.
bool CheckShapeAgainstResize(const ShapeRequest& shape, const std::optional<ResizeChoice>& resize,
                             std::wstring& error);

void ApplyShapeToStore(const ShapeRequest& shape, SettingsStore& store);

// The lines of --help for these options.
extern const char kShapeOptionsHelp[];

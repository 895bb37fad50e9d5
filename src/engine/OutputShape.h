#pragma once
// The stored texts that shape each output, read into values: the crop (a shape "16:9" or
// an exact region "800x600+10+20", as ImageMagick writes regions), the canvas colour
// ("#RRGGBB", a few names, or "none" for transparent) and the file-size limit as the
// command line writes it ("300K", "2M", or a number of KB). The window, the command line
// and the engine read them here alike.
#include <cstdint>
#include <optional>
#include <string>

#include "imaging/operations/Crop.h"
#include "imaging/picture/ImageTypes.h"

struct CropChoice {
  enum class Kind { None, Ratio, Region };
  Kind kind = Kind::None;
  uint32_t ratioWidth = 0;  // for Ratio
  uint32_t ratioHeight = 0;
  imaging::PixelRegion region;  // for Region

  bool operator==(const CropChoice&) const = default;
};

// "" is no crop; no value for a text that is neither a shape nor a region (sides of 1 to
// 100000, offsets below 100000).
std::optional<CropChoice> ParseCrop(const std::wstring& text);

// The stored form of a crop choice: "" , "W:H" or "WxH+X+Y".
std::wstring CropText(const CropChoice& crop);

// The anchors as the command line names them and CropAnchor stores them (their position).
inline constexpr const wchar_t* kAnchorNames[] = {L"center", L"north", L"northeast", L"east", L"southeast",
                                                  L"south",  L"southwest", L"west",  L"northwest"};
std::optional<imaging::Anchor> ParseAnchor(const std::wstring& name);
// A stored anchor; one outside the list counts as the centre.
imaging::Anchor AnchorFromStore(int32_t stored);

// What paints the room around a picture on its canvas.
struct CanvasFill {
  bool transparent = false;
  RgbQuad colour{};  // when not transparent

  bool operator==(const CanvasFill&) const = default;
  // As the canvas operation takes it: no colour for transparent.
  std::optional<RgbQuad> Colour() const { return transparent ? std::nullopt : std::optional<RgbQuad>(colour); }
};

// No value for a text that names no colour.
std::optional<CanvasFill> ParseCanvasColour(const std::wstring& text);
// The stored form: "#RRGGBB" or "none".
std::wstring CanvasColourText(const CanvasFill& fill);

inline constexpr uint32_t kLargestFileSizeKb = 4u * 1024 * 1024;  // 4 GB

// "300K", "2M", "1.5M", "300" (KB) in KB, at least 1 and at most 4 GB; no value for a size
// of 0 or a malformed one.
std::optional<uint32_t> ParseFileSize(const std::wstring& text);

// The quarter turns the Rotate setting holds.
bool IsQuarterTurn(int32_t degrees);

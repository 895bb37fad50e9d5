/*
 * Turns the command line's shape options into stored settings in three steps. ParseShapeOption
 * checks one value and fills one field of a ShapeRequest, CheckShapeAgainstResize refuses a canvas
 * that contradicts the --resize box, and ApplyShapeToStore writes the fields that were given. An
 * empty field means the option was absent, so the store's own value stands. The check belongs
 * before the store is written, because the canvas size goes into the Width and Height settings.
 */
#include "cli/ShapeOptions.h"

#include "cli/CommandLine.h"
#include "cli/Geometry.h"
#include "engine/OutputShape.h"
#include "settings/StoredSettings.h"

namespace {

// The resolutions every format with one can hold (JFIF stores 16 bits).
constexpr int32_t kLargestResolution = 65535;

// Takes plain digits only: a sign, a space or a decimal point gives nullopt, as does empty text.
// Zero passes, so callers that need at least 1 test for it themselves.
std::optional<int32_t> WholeNumber(const std::wstring& text, int32_t largest) {
  // The length limit keeps std::stoi from throwing, as six digits reach at most 999999. It counts
  // leading zeros too: "0000300" is refused although its value is 300.
  if (text.empty() || text.size() > 6 || text.find_first_not_of(L"0123456789") != std::wstring::npos) {
    return std::nullopt;
  }
  const int32_t value = std::stoi(text);
  if (value > largest) return std::nullopt;
  return value;
}

// "WxH" or "WxH:COLOUR".
bool ParsePad(const std::wstring& text, PadChoice& pad) {
  // Without a colon, npos makes substr take the whole text. In "800x600:white" the colon is at 7,
  // so the box is "800x600", its x is at 3, and the sides are 800 and 600.
  const size_t colon = text.find(L':');
  const std::wstring box = text.substr(0, colon);
  const size_t x = box.find(L'x');
  if (x == std::wstring::npos) return false;
  const std::optional<int32_t> width = WholeNumber(box.substr(0, x), kMaxGeometryValue);
  const std::optional<int32_t> height = WholeNumber(box.substr(x + 1), kMaxGeometryValue);
  if (!width || !height || *width == 0 || *height == 0) return false;
  // Set before the colour is read, so a bad colour returns false with `pad` half filled; the
  // caller must then drop it.
  pad.width = *width;
  pad.height = *height;
  if (colon != std::wstring::npos) {
    const std::optional<CanvasFill> fill = ParseCanvasColour(text.substr(colon + 1));
    if (!fill) return false;
    // Kept in the form CanvasColourText gives, not as typed. Without a colon it stays empty, and
    // ApplyShapeToStore leaves the stored colour alone.
    pad.colour = CanvasColourText(*fill);
  }
  return true;
}

}  // namespace

// Has to name the same options as the branches of ParseShapeOption, which returns true and changes
// nothing for a name it does not know.
bool IsShapeOption(const std::wstring& option) {
  return option == L"--max-size" || option == L"--crop" || option == L"--anchor" || option == L"--pad" ||
         option == L"--rotate" || option == L"--dpi";
}

bool ParseShapeOption(const std::wstring& option, const std::wstring& value, ShapeRequest& shape,
                      std::wstring& error) {
  if (option == L"--max-size") {
    const std::optional<uint32_t> size = ParseFileSize(value);
    if (!size) {
      error = L"bad file size '" + value + L"' (such as 300K or 2M, or a number of KB; above 0)";
      return false;
    }
    shape.maxFileSize = static_cast<int32_t>(*size);
  } else if (option == L"--crop") {
    const std::optional<CropChoice> crop = ParseCrop(value);
    // Text can parse and still mean no crop; that is refused here, since the option asks for one.
    if (!crop || crop->kind == CropChoice::Kind::None) {
      error = L"bad crop '" + value + L"' (a shape W:H such as 16:9, or a region WxH+X+Y)";
      return false;
    }
    shape.crop = CropText(*crop);
  } else if (option == L"--anchor") {
    const std::optional<imaging::Anchor> anchor = ParseAnchor(value);
    if (!anchor) {
      error = L"bad anchor '" + value + L"' (center, north, northeast, east, southeast, south, southwest, west or "
              L"northwest)";
      return false;
    }
    shape.anchor = static_cast<int32_t>(*anchor);
  } else if (option == L"--pad") {
    PadChoice pad;
    if (!ParsePad(value, pad)) {
      error = L"bad canvas '" + value + L"' (WxH or WxH:COLOUR, COLOUR as #RRGGBB, a name such as white, or none)";
      return false;
    }
    shape.pad = pad;
  } else if (option == L"--rotate") {
    // The ceiling alone would let 45 through, so IsQuarterTurn makes the real choice.
    const std::optional<int32_t> degrees = WholeNumber(value, 270);
    if (!degrees || !IsQuarterTurn(*degrees)) {
      error = L"bad rotation '" + value + L"' (90, 180 or 270)";
      return false;
    }
    shape.rotate = *degrees;
  } else if (option == L"--dpi") {
    const std::optional<int32_t> dpi = WholeNumber(value, kLargestResolution);
    if (!dpi || *dpi == 0) {
      error = L"bad resolution '" + value + L"' (dots per inch, 1 to " + std::to_wstring(kLargestResolution) + L")";
      return false;
    }
    shape.resolution = *dpi;
  }
  return true;
}

bool CheckShapeAgainstResize(const ShapeRequest& shape, const std::optional<ResizeChoice>& resize,
                             std::wstring& error) {
  if (!shape.pad || !resize) return true;
  // Only a side the resize box names is compared. With --pad 800x600, a box of width 800 and no
  // height passes, while a width of 1024 is refused.
  const bool otherWidth = resize->width && *resize->width != shape.pad->width;
  const bool otherHeight = resize->height && *resize->height != shape.pad->height;
  if (!otherWidth && !otherHeight) return true;
  error = L"--pad " + std::to_wstring(shape.pad->width) + L"x" + std::to_wstring(shape.pad->height) +
          L" and the --resize box differ (the canvas is the resize box)";
  return false;
}

void ApplyShapeToStore(const ShapeRequest& shape, SettingsStore& store) {
  if (shape.maxFileSize) store.SetInteger(keys::MaxFileSize, *shape.maxFileSize);
  if (shape.crop) store.SetString(keys::CropRatio, *shape.crop);
  if (shape.anchor) store.SetInteger(keys::CropAnchor, *shape.anchor);
  // The canvas has no size settings of its own: its sides replace the stored resize box, whatever
  // that held before.
  if (shape.pad) {
    store.SetFlag(keys::PadCanvas, true);
    store.SetInteger(keys::Width, shape.pad->width);
    store.SetInteger(keys::Height, shape.pad->height);
    if (shape.pad->colour) store.SetString(keys::CanvasColour, *shape.pad->colour);
  }
  if (shape.rotate) store.SetInteger(keys::Rotate, *shape.rotate);
  if (shape.resolution) store.SetInteger(keys::Resolution, *shape.resolution);
}

const char kShapeOptionsHelp[] =
    "      --max-size SIZE   files of at most SIZE (300K, 2M): the highest quality that\n"
    "                        fits, the picture shrunk when even the lowest is too large\n"
    "      --crop W:H        cut the largest area of that shape (16:9) before resizing,\n"
    "      --crop WxH+X+Y    or exactly that region\n"
    "      --anchor WHERE    which part the crop and fill keep: center (default), north,\n"
    "                        northeast, east, southeast, south, southwest, west, northwest\n"
    "      --pad WxH[:COLOUR] centre the resized picture on a WxH canvas (white, #RRGGBB,\n"
    "                        a name, or none for transparent)\n"
    "      --rotate DEGREES  turn the upright picture 90, 180 or 270 degrees clockwise\n"
    "      --dpi N           write N dots per inch as the resolution\n";

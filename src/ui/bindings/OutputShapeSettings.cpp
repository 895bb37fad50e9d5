/*
 * Moves the crop and canvas colour texts between the store and their controls, each setting
 * remembering a text from its last load. ToControl must run before FromControl: the crop falls
 * back on the remembered text when the box is unreadable, and the colour compares with it to keep
 * the stored spelling.
 */
#include "ui/bindings/OutputShapeSettings.h"

#include "ui/bindings/SettingsContainer.h"

std::optional<std::wstring> CropSetting::Stored(const std::wstring& shown) {
  if (shown.empty() || lstrcmpiW(shown.c_str(), kOff) == 0) return std::wstring();
  const std::optional<CropChoice> crop = ParseCrop(shown);
  // A text that parses to "no crop" is refused too, so only an empty text or "Off", in any letter
  // case, stores the empty string.
  if (!crop || crop->kind == CropChoice::Kind::None) return std::nullopt;
  return CropText(*crop);
}

void CropSetting::Show(const std::wstring& text) {
  lastReadable = text;
  HWND combo = GetDlgItem(Dialog(), controlId);
  const LRESULT item =
      SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  if (item != CB_ERR) {
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  } else {
    // Clearing the selection also empties the edit field, so the text has to be set after it.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetControlText(text);
  }
}

void CropSetting::ToControl() {
  // A stored text the engine cannot read crops nothing, and shows so.
  const std::optional<CropChoice> crop = ParseCrop(container->Store().Strings(name));
  Show(crop && crop->kind != CropChoice::Kind::None ? CropText(*crop) : kOff);
}

void CropSetting::FromControl() {
  const std::optional<std::wstring> stored = Stored(GetControlText());
  // If "4:3" was last readable and an unreadable text replaced it, the stored form of "4:3" is
  // written; a remembered "Off" writes the empty string.
  container->FromControlStore().SetString(name, stored ? *stored : Stored(lastReadable).value_or(std::wstring()));
}

void CropSetting::RefuseUnreadable() {
  const std::wstring shown = GetControlText();
  if (Stored(shown)) {
    lastReadable = shown;
  } else {
    Show(lastReadable);
  }
}

void CanvasColourSetting::ToControl() {
  storedText = container->Store().Strings(name);
  const std::optional<CanvasFill> fill = ParseCanvasColour(storedText);
  colour = fill && !fill->transparent ? fill->colour : RgbQuad{255, 255, 255, 0};
  CheckDlgButton(Dialog(), transparentBox, fill && fill->transparent ? BST_CHECKED : BST_UNCHECKED);
  InvalidateRect(GetDlgItem(Dialog(), controlId), nullptr, FALSE);
}

CanvasFill CanvasColourSetting::Shown() const {
  const bool transparent = IsDlgButtonChecked(Dialog(), transparentBox) != BST_UNCHECKED;
  return transparent ? CanvasFill{true, {}} : CanvasFill{false, colour};
}

void CanvasColourSetting::FromControl() {
  const CanvasFill shown = Shown();
  const std::optional<CanvasFill> stored = ParseCanvasColour(storedText);
  // Two transparent fills match whatever colour the stored one carries, because Shown() gives an
  // empty colour for them.
  const bool unchanged = stored && (stored->transparent ? shown.transparent : *stored == shown);
  container->FromControlStore().SetString(name, unchanged ? storedText : CanvasColourText(shown));
}

COLORREF CanvasColourSetting::Colour() const { return RGB(colour.red, colour.green, colour.blue); }

void CanvasColourSetting::SetColour(COLORREF chosen) {
  // RgbQuad starts with blue: RGB(255, 128, 0) becomes {0, 128, 255, 0}.
  colour = RgbQuad{GetBValue(chosen), GetGValue(chosen), GetRValue(chosen), 0};
  InvalidateRect(GetDlgItem(Dialog(), controlId), nullptr, FALSE);
}

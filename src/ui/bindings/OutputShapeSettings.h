#pragma once
// Setting objects for the texts that shape each output: the crop, typed or chosen in an
// editable drop-down, and the canvas colour, shown on a colour button with a
// "Transparent" check box. They read and print the texts as the engine and the command
// line do, so a value the window did not change is stored as it was.
#include <optional>
#include <string>

#include "engine/OutputShape.h"
#include "ui/bindings/UISetting.h"

// The drop-down's first item stores "" (no crop); a shape "W:H" or a region "WxH+X+Y"
// is stored as the engine prints it. A text that is neither is never stored.
class CropSetting : public UISetting {
 public:
  static constexpr wchar_t kOff[] = L"Off";

  void ToControl() override;
  void FromControl() override;  // for an unreadable text, the last readable one
  // Puts the last readable text back when the control holds an unreadable one; called
  // when the control loses the focus.
  void RefuseUnreadable();

  // The stored form of a text as the control shows it; no value when it is unreadable.
  static std::optional<std::wstring> Stored(const std::wstring& shown);

 private:
  void Show(const std::wstring& text);

  std::wstring lastReadable = kOff;
};

// The colour button (`controlId`) and the "Transparent" check box.
class CanvasColourSetting : public UISetting {
 public:
  void BindTransparent(int checkBoxId) { transparentBox = checkBoxId; }
  void ToControl() override;    // a text that names no colour shows white
  void FromControl() override;  // an unchanged choice stores the text as it was

  COLORREF Colour() const;
  // Shows a newly chosen colour on the button.
  void SetColour(COLORREF colour);

 private:
  CanvasFill Shown() const;

  RgbQuad colour{255, 255, 255, 0};
  std::wstring storedText;
  int transparentBox = 0;
};

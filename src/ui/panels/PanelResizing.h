#pragma once
// "Resize Options": the resize type and the Width, Height and Percentage numbers (only
// the numbers the chosen type uses can be edited), whether pictures are decoded at a
// reduced size, and the shape of each output: crop, its anchor, padding to the box,
// rotation and the stored resolution.
#include "ui/bindings/OutputShapeSettings.h"
#include "ui/panels/APanel.h"

class CPanelResizing : public APanel {
 public:
  static constexpr int kSpinMinimum = 1;
  static constexpr int kSpinMaximum = 10000;

  explicit CPanelResizing(SettingsStore& store);

  // Then the enabling of the chosen resize type.
  void AllToControls() override;
  // Enables the boxes (and their spin controls) that the chosen resize type uses. The
  // numbers reach the conversion through the store, so nothing else is handed over.
  void ApplyResizeType();
  // The canvas colour can be chosen while padding is on and not transparent.
  void ApplyPadding();

 private:
  void OnInitDialog() override;
  void OnCommand(int controlId, int notification) override;
  void OnDrawItem(const DRAWITEMSTRUCT& item) override;

  IntBoxSetting width;
  IntBoxSetting height;
  IntBoxSetting percentage;
  CheckBoxSetting shrinkOnly;
  CheckBoxSetting fastShrink;
  CropSetting crop;
  CheckBoxSetting padCanvas;
  CanvasColourSetting canvasColour;
  IntBoxSetting resolution;
  ComboBoxSetting resizeType;
  ComboBoxSetting anchor;
  ComboBoxSetting rotate;
  HWND widthSpin = nullptr;
  HWND heightSpin = nullptr;
  HWND percentageSpin = nullptr;
  HWND resolutionSpin = nullptr;
};

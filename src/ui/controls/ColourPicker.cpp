/*
 * Runs ChooseColorW with a static array, so each call finds the custom colours the last one left;
 * cancelling leaves `colour` untouched.
 */
#include "ui/controls/ColourPicker.h"

#include <commdlg.h>

namespace ui {

bool PickColour(HWND owner, COLORREF& colour) {
  static COLORREF customColours[16] = {};
  CHOOSECOLORW choice{};
  choice.lStructSize = sizeof(choice);
  choice.hwndOwner = owner;
  choice.rgbResult = colour;
  choice.lpCustColors = customColours;
  choice.Flags = CC_RGBINIT | CC_FULLOPEN;
  if (!ChooseColorW(&choice)) return false;
  colour = choice.rgbResult;
  return true;
}

}  // namespace ui

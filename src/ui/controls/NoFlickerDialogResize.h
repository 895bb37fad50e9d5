#pragma once
#include <windows.h>

// Repaints a dialog and all its controls in one piece after a size change, so a panel
// that grows or shrinks step by step never shows half-drawn controls. No control moves:
// every control keeps its template position whatever the dialog's size.
class CNoFlickerDialogResize {
 public:
  static void OnSize(HWND dialog, WPARAM sizeType);
};

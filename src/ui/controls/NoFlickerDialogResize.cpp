/*
 * Invalidates the dialog with its children and repaints them before returning, except when
 * minimised.
 */
#include "ui/controls/NoFlickerDialogResize.h"

void CNoFlickerDialogResize::OnSize(HWND dialog, WPARAM sizeType) {
  if (sizeType == SIZE_MINIMIZED) return;
  RedrawWindow(dialog, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

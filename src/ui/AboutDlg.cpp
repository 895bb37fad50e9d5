/*
 * Shows the About box modally and places it when it is initialised, before the user sees it. OK
 * and Cancel both close it, and the button's id becomes the result.
 */
#include "ui/AboutDlg.h"

#include <algorithm>

#include "ui/res/resource.h"

INT_PTR CAboutDlg::Show(HWND owner) { return RunModal(owner, IDD_ABOUTBOX); }

void CAboutDlg::CentreOverOwner() {
  RECT workArea{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
  HWND owner = GetWindow(Handle(), GW_OWNER);
  RECT centreOn = workArea;
  // A hidden or minimised owner has no useful place on the screen, so the work area is used
  // instead.
  if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &centreOn);

  RECT dialog{};
  GetWindowRect(Handle(), &dialog);
  const int width = dialog.right - dialog.left;
  const int height = dialog.bottom - dialog.top;
  // An owner from 0 to 1000 and a dialog 300 wide give a left edge of 350.
  int left = (centreOn.left + centreOn.right - width) / 2;
  int top = (centreOn.top + centreOn.bottom - height) / 2;
  // Kept inside the work area, its top-left corner first.
  left = std::max<int>(workArea.left, std::min<int>(left, workArea.right - width));
  top = std::max<int>(workArea.top, std::min<int>(top, workArea.bottom - height));
  SetWindowPos(Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CAboutDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CentreOverOwner();
      // TRUE lets the system set the initial focus.
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(Handle(), LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

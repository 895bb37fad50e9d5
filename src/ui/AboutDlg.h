#pragma once
// The About box: product line and the maker's notice, centred over its owner.
#include "ui/window/Dialog.h"

class CAboutDlg : public ui::Dialog {
 public:
  // Modal; returns IDOK (OK or Enter) or IDCANCEL (Esc or the close box).
  INT_PTR Show(HWND owner);

 private:
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void CentreOverOwner();
};

#pragma once
// The token menu of the renaming panel: choosing an entry inserts its token into the
// template box after the current selection ("Default" replaces the whole text).
#include "ui/controls/ButtonMenu.h"

class CRenameMenu : public CButtonMenuCustom {
 public:
  // Takes over `button`, builds the menu and, when the box is empty, puts the default
  // template into it.
  bool Attach(HWND templateBox, HWND button);

  void InsertToken(int index);

 private:
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  HWND edit = nullptr;
};

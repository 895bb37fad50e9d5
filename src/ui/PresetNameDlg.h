#pragma once
// "Save preset": asks the name to save the panels' settings under, and keeps asking, with
// the reason shown, while the name is one a preset cannot have.
#include <optional>
#include <string>

#include "ui/window/Dialog.h"

class CPresetNameDlg : public ui::Dialog {
 public:
  // Modal, the box holding `suggested`; the accepted name, or nothing on Cancel.
  std::optional<std::wstring> Ask(HWND owner, const std::wstring& suggested);

 private:
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Accept();

  std::wstring name;
};

#pragma once
// Dialogs from resource templates, bound to a C++ object the same way as Window: the
// dialog procedure hands every message to HandleMessage.
#include <windows.h>

namespace ui {

class Dialog {
 public:
  Dialog() = default;
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  HWND Handle() const { return hwnd_; }
  HWND Item(int controlId) const { return GetDlgItem(hwnd_, controlId); }

  // A modeless dialog (a child when the template says so). nullptr on failure.
  HWND CreateModeless(HWND parent, int templateId);
  // Shows the dialog modally and returns what EndDialog was given (-1 on failure).
  INT_PTR RunModal(HWND owner, int templateId);

 protected:
  // The dialog procedure's answer: FALSE for messages left to the dialog manager.
  // WM_INITDIALOG, colour requests and the like answer as the platform defines.
  virtual INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

 private:
  static INT_PTR CALLBACK DialogProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;
};

}  // namespace ui

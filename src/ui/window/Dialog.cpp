/*
 * Ties a dialog box to its C++ object: both ways of opening one pass `this` as the creation
 * parameter, WM_INITDIALOG stores it in DWLP_USER, and from then on the procedure finds the object
 * there and calls HandleMessage until WM_NCDESTROY.
 */
#include "ui/window/Dialog.h"

#include <exception>

namespace ui {

Dialog::~Dialog() {
  if (hwnd_ != nullptr) {
    // Unbinding first keeps the messages of DestroyWindow away from HandleMessage, whose override
    // no longer exists once this base destructor runs.
    SetWindowLongPtrW(hwnd_, DWLP_USER, 0);
    DestroyWindow(hwnd_);
  }
}

HWND Dialog::CreateModeless(HWND parent, int templateId) {
  return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), parent, DialogProcedure,
                            reinterpret_cast<LPARAM>(this));
}

INT_PTR Dialog::RunModal(HWND owner, int templateId) {
  return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner, DialogProcedure,
                         reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK Dialog::DialogProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_SETFONT comes before WM_INITDIALOG and is left to the dialog manager.
  if (message == WM_INITDIALOG) {
    auto* dialog = reinterpret_cast<Dialog*>(lParam);
    dialog->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
  }
  auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  if (dialog == nullptr) return FALSE;

  INT_PTR result = FALSE;
  try {
    result = dialog->HandleMessage(message, wParam, lParam);
  } catch (const std::exception&) {
    // Nothing may unwind into the dialog manager.
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    // A null handle keeps the destructor from destroying the window a second time.
    dialog->hwnd_ = nullptr;
  }
  return result;
}

}  // namespace ui

#pragma once
#include <windows.h>

#include <string>
#include <vector>

// While it lives, every dialog box the current thread opens (a message box included) is
// noted with its caption and texts and then closed as if OK had been pressed, so that a
// test can run code that asks the user something.
class DialogCloser {
 public:
  struct Dialog {
    std::wstring caption;
    std::vector<std::wstring> texts;  // the texts of its child windows: message, buttons
  };

  DialogCloser();
  ~DialogCloser();
  DialogCloser(const DialogCloser&) = delete;
  DialogCloser& operator=(const DialogCloser&) = delete;

  bool IsWatching() const { return hook != nullptr; }
  const std::vector<Dialog>& Dialogs() const { return dialogs; }

 private:
  static LRESULT CALLBACK AfterWindowProcedure(int code, WPARAM wParam, LPARAM lParam);
  void Close(HWND dialog);

  HHOOK hook = nullptr;
  std::vector<Dialog> dialogs;
};

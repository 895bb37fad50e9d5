#include "DialogCloser.h"

namespace {

DialogCloser* watching = nullptr;  // one closer at a time, on the test's thread

std::wstring WindowText(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

BOOL CALLBACK CollectText(HWND child, LPARAM texts) {
  reinterpret_cast<std::vector<std::wstring>*>(texts)->push_back(WindowText(child));
  return TRUE;
}

}  // namespace

DialogCloser::DialogCloser() {
  hook = SetWindowsHookExW(WH_CALLWNDPROCRET, AfterWindowProcedure, nullptr, GetCurrentThreadId());
  watching = this;
}

DialogCloser::~DialogCloser() {
  if (hook != nullptr) UnhookWindowsHookEx(hook);
  watching = nullptr;
}

// Runs after each window procedure call: once a dialog has handled WM_INITDIALOG its texts
// are in place.
LRESULT CALLBACK DialogCloser::AfterWindowProcedure(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  if (code == HC_ACTION && call->message == WM_INITDIALOG && watching != nullptr) watching->Close(call->hwnd);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void DialogCloser::Close(HWND dialog) {
  Dialog seen{WindowText(dialog), {}};
  EnumChildWindows(dialog, CollectText, reinterpret_cast<LPARAM>(&seen.texts));
  dialogs.push_back(std::move(seen));
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

/*
 * Routes a window's messages to the C++ object that stands for it. CreateBound leaves the object
 * in windowBeingCreated, the first message to reach WindowProcedure moves it into GWLP_USERDATA,
 * and later messages find it there. WM_NCDESTROY ends the binding, so Handle() is null once the
 * window is gone, whoever destroyed it.
 */
#include "ui/window/Window.h"

#include <exception>

namespace ui {

namespace {
// The object whose window CreateWindowExW is making on this thread. Some messages
// (WM_GETMINMAXINFO) arrive before WM_NCCREATE, so the binding cannot wait for it.
thread_local Window* windowBeingCreated = nullptr;
}  // namespace

Window::~Window() {
  if (hwnd_ != nullptr) {
    // Cleared first, so that messages sent during destruction go to DefWindowProcW and not to an
    // object whose derived part is already destroyed.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

bool Window::RegisterWindowClass(const wchar_t* className, UINT classStyle, HICON icon, HICON smallIcon,
                                 HCURSOR cursor, HBRUSH background) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  // Registering a name twice fails, so a second window of the same class must stop here with
  // success.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), className, &existing)) return true;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = classStyle;
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hIcon = icon;
  windowClass.hIconSm = smallIcon;
  windowClass.hCursor = cursor;
  windowClass.hbrBackground = background;
  windowClass.lpszClassName = className;
  return RegisterClassExW(&windowClass) != 0;
}

HWND Window::CreateBound(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x,
                         int y, int width, int height, HWND parent, HMENU menuOrId) {
  windowBeingCreated = this;
  HWND created = CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menuOrId,
                                 GetModuleHandleW(nullptr), nullptr);
  // Normally cleared by the first message already. After a creation that failed before any message
  // came, a leftover pointer would bind the next unknown window to this object.
  windowBeingCreated = nullptr;
  return created;
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefaultHandling(message, wParam, lParam);
}

LRESULT Window::DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK Window::WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* window = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (window == nullptr && windowBeingCreated != nullptr) {
    window = windowBeingCreated;
    // Cleared at once, so that a window created while this message is handled is not bound to the
    // same object.
    windowBeingCreated = nullptr;
    window->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  }
  if (window == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);

  LRESULT result = 0;
  try {
    result = window->HandleMessage(message, wParam, lParam);
  } catch (const std::exception&) {
    // Nothing may unwind into the system's code; the message counts as answered.
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    window->hwnd_ = nullptr;
  }
  return result;
}

}  // namespace ui

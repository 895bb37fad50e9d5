#pragma once
// The smallest window base we need: a class registered once, and a window procedure
// that finds the C++ object of a window and hands it every message.
#include <windows.h>

namespace ui {

class Window {
 public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND Handle() const { return hwnd_; }

 protected:
  // Registers a window class served by this layer; true when it exists afterwards.
  static bool RegisterWindowClass(const wchar_t* className, UINT classStyle, HICON icon, HICON smallIcon,
                                  HCURSOR cursor, HBRUSH background);

  // Creates the window of a class registered above, bound to this object. nullptr on failure.
  HWND CreateBound(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y,
                   int width, int height, HWND parent, HMENU menuOrId);

  // Answers one message; what a subclass does not handle goes to DefaultHandling.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;
};

}  // namespace ui

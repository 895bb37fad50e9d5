#include "ui/window/Dpi.h"

namespace ui {

namespace {
// The per-monitor calls exist from Windows 10 on; found at run time so the program still
// starts on older systems, which have one DPI for everything.
template <typename Function>
Function User32Function(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

using DpiForWindow = UINT(WINAPI*)(HWND);
using DpiForSystem = UINT(WINAPI*)();
using MetricsForDpi = int(WINAPI*)(int, UINT);
}  // namespace

UINT SystemDpi() {
  static const DpiForSystem forSystem = User32Function<DpiForSystem>("GetDpiForSystem");
  if (forSystem != nullptr) return forSystem();
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

UINT WindowDpi(HWND window) {
  static const DpiForWindow forWindow = User32Function<DpiForWindow>("GetDpiForWindow");
  const UINT dpi = forWindow != nullptr && window != nullptr ? forWindow(window) : 0;
  return dpi != 0 ? dpi : SystemDpi();
}

int SystemMetric(int index, UINT dpi) {
  static const MetricsForDpi forDpi = User32Function<MetricsForDpi>("GetSystemMetricsForDpi");
  return forDpi != nullptr ? forDpi(index, dpi) : GetSystemMetrics(index);
}

}  // namespace ui

#pragma once
// Screen resolution of windows. The program's sizes are given for 96 DPI (100%); on a
// screen of another DPI each is scaled, so the window looks the same at any resolution
// and is exactly as designed at 96 DPI.
#include <windows.h>

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace ui {

constexpr UINT kDesignDpi = 96;

// The DPI `window` is shown at; the system's on a platform without per-window DPI.
UINT WindowDpi(HWND window);
// The DPI the system started with (the stock fonts are made for it).
UINT SystemDpi();

// `pixels` at 96 DPI, at `dpi` (rounded to the nearest pixel).
inline int Scaled(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), kDesignDpi); }

// GetSystemMetrics for a window at `dpi`.
int SystemMetric(int index, UINT dpi);

}  // namespace ui

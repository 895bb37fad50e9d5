/*
 * Stacks two given windows in one client area with a painted bar between them. Each setter stores
 * its value and calls Layout, as WM_SIZE does. Both pane rectangles and the painted bar are
 * derived from BarTop, so they agree. Before Create there is no handle and Layout returns at once,
 * so values may be set earlier.
 */
#include "ui/window/SplitterWindow.h"

#include <algorithm>

#include "ui/window/Dpi.h"

namespace ui {

namespace {
constexpr wchar_t kClassName[] = L"QuenvarSplitter";

int ClientHeight(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return client.bottom;
}
}  // namespace

bool SplitterWindow::Create(HWND parent) {
  if (!RegisterWindowClass(kClassName, 0, nullptr, nullptr, LoadCursorW(nullptr, IDC_ARROW), nullptr)) return false;
  RECT client{};
  GetClientRect(parent, &client);
  if (CreateBound(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, client.right,
                  client.bottom, parent, nullptr) == nullptr) {
    return false;
  }
  // WM_SIZE arrives during creation, while the bar is still 0 thick; this sets the real sizes and
  // lays out again.
  SetDpi(WindowDpi(Handle()));
  return true;
}

void SplitterWindow::SetDpi(UINT dpi) {
  barThickness_ = SystemMetric(SM_CYSIZEFRAME, dpi);
  minimumPane_ = Scaled(kMinimumPane, dpi);
  Layout();
}

void SplitterWindow::SetPanes(HWND top, HWND bottom) {
  top_ = top;
  bottom_ = bottom;
  Layout();
}

void SplitterWindow::SetBottomHeight(int height) {
  bottomHeight_ = height;
  Layout();
}

int SplitterWindow::BarTop() const {
  const int height = ClientHeight(Handle());
  const int wanted = height - bottomHeight_;
  const int lowest = height - barThickness_ - minimumPane_;
  // With a height of 400, a bottom of 100, a bar of 4 and a minimum of 35, wanted is 300 and
  // lowest 361, so the bar starts at 300. The outer max lets the top pane's minimum win when the
  // window is too low for both.
  return std::max(minimumPane_, std::min(wanted, lowest));
}

RECT SplitterWindow::TopPane() const {
  RECT pane{};
  GetClientRect(Handle(), &pane);
  pane.bottom = BarTop();
  return pane;
}

RECT SplitterWindow::BottomPane() const {
  RECT pane{};
  GetClientRect(Handle(), &pane);
  pane.top = BarTop() + barThickness_;
  return pane;
}

void SplitterWindow::Layout() {
  if (Handle() == nullptr) return;
  const RECT top = TopPane();
  const RECT bottom = BottomPane();
  if (top_ != nullptr) MoveWindow(top_, top.left, top.top, top.right - top.left, top.bottom - top.top, TRUE);
  if (bottom_ != nullptr) {
    MoveWindow(bottom_, bottom.left, bottom.top, bottom.right - bottom.left, bottom.bottom - bottom.top, TRUE);
  }
  // Moving the panes does not repaint the bar, which is drawn by this window itself.
  InvalidateRect(Handle(), nullptr, FALSE);
}

void SplitterWindow::Paint() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(Handle(), &paint);
  RECT bar{};
  GetClientRect(Handle(), &bar);
  bar.top = BarTop();
  bar.bottom = bar.top + barThickness_;
  FillRect(dc, &bar, GetSysColorBrush(COLOR_3DFACE));
  EndPaint(Handle(), &paint);
}

LRESULT SplitterWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the panes and the bar cover everything
    case WM_PAINT:
      Paint();
      return 0;
    default:
      return DefaultHandling(message, wParam, lParam);
  }
}

}  // namespace ui

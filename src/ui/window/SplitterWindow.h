#pragma once
// Two panes, one above the other, divided by a bar the user cannot drag. The bottom
// pane keeps its height when the window's height changes; the top pane takes the change.
// Neither pane becomes lower than kMinimumPane (at 96 DPI; scaled with the window's DPI).
#include "ui/window/Window.h"

namespace ui {

class SplitterWindow : public Window {
 public:
  static constexpr int kMinimumPane = 35;

  bool Create(HWND parent);
  // The bar's thickness and the smallest pane follow the window's DPI.
  void SetDpi(UINT dpi);
  // The windows shown in the panes; each is sized to its whole pane.
  void SetPanes(HWND top, HWND bottom);
  // Height of the bottom pane together with the bar.
  void SetBottomHeight(int height);

  RECT TopPane() const;
  RECT BottomPane() const;

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  int BarTop() const;
  void Layout();
  void Paint();

  HWND top_ = nullptr;
  HWND bottom_ = nullptr;
  int bottomHeight_ = 0;
  int barThickness_ = 0;
  int minimumPane_ = kMinimumPane;
};

}  // namespace ui

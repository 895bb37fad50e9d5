#pragma once
// A window that stacks child windows ("panels") one above the other, each under a caption
// strip with its title and a round open/fold button. Clicking a strip folds its panel
// away or opens it again, in a short animation that halves the distance at each step.
// When the panels are taller than the window, it scrolls them with a scroll bar and the
// mouse wheel. Its pixel sizes are given for 96 DPI and scaled with the window's DPI.
#include <functional>
#include <string>
#include <vector>

#include "ui/window/Dpi.h"
#include "ui/window/GdiHandles.h"
#include "ui/window/Window.h"

struct PanelItem {
  HWND window = nullptr;
  std::wstring caption;
  bool expanded = true;   // the state the panel is in or moving to
  int fullHeight = 0;     // height when open
  int currentHeight = 0;  // height shown now
  DWORD animationEnd = 0;  // 0 when still; else the tick at which the movement ends
  ui::UniqueBitmap captionImage;  // the strip's background, kept until the width changes
};

class CCollapsiblePanelImpl : public ui::Window {
 public:
  static constexpr wchar_t kClassName[] = L"WTL_CollapsiblePanel";
  static constexpr int kMarginX = 10;
  static constexpr int kMarginY = 12;
  static constexpr int kGap = 8;
  static constexpr int kCorner = 8;
  static constexpr int kMinimumCaptionHeight = 22;
  static constexpr int kCaptionPadding = 6;  // added to the caption font's height
  static constexpr int kIconSize = 16;
  static constexpr DWORD kAnimationLength = 200;
  static constexpr UINT_PTR kAnimationTimer = 22;
  static constexpr UINT kAnimationStep = 50;
  static constexpr int kScrollLine = 20;  // one arrow click of the scroll bar
  static constexpr int kWheelNotch = 60;  // one notch of the mouse wheel

  static constexpr COLORREF kBackground = RGB(195, 199, 211);
  static constexpr COLORREF kCaptionText = RGB(0, 0, 128);
  static constexpr COLORREF kGradientLeft = RGB(255, 255, 255);
  static constexpr COLORREF kGradientRight = RGB(214, 215, 224);  // also the strip's outline

  // Adds `window` as the last panel, open; its current height is its open height.
  // Returns its index, or -1 when nothing was added.
  int AddPanel(HWND window, const std::wstring& caption);
  bool IsPanelExpanded(int index) const;
  // False for an index out of range.
  bool ExpandPanel(int index, bool expand, bool animate);
  // In view coordinates (so scrolled), the caption strip included or not; empty for a
  // bad index.
  RECT PanelRect(int index, bool withCaption) const;
  // The height of all panels with their strips, gaps and margins.
  int ContentHeight() const;
  // How far the panels are scrolled up, in pixels.
  int ScrollPosition() const { return scrollTop; }
  // Scrolls to `position`, kept between the top and the last panel's bottom.
  void ScrollTo(int position);
  // Scrolls as little as needed to show panel `index` with its strip, its top first.
  void ScrollIntoView(int index);
  void LayoutPanels();
  void Remeasure();
  // Scales fonts, icons, spacings and the panels' open heights to a new DPI (the panel
  // dialogs scale themselves with their fonts) and lays the panels out again.
  void SetDpi(UINT newDpi);
  UINT Dpi() const { return dpi; }
  // A size given for 96 DPI, at the view's DPI.
  int Px(int designPixels) const;

  int PanelCount() const { return static_cast<int>(panels.size()); }
  int CaptionHeight() const { return captionHeight; }
  int CurrentHeight(int index) const { return panels.at(index).currentHeight; }

  // The millisecond clock the animation reads; tests drive it by hand.
  void SetTickSource(std::function<DWORD()> source) { tickSource = std::move(source); }

 protected:
  static bool RegisterViewClass();
  // The DPI, the caption font and the button icons; called while the window is being created.
  void InitialiseCollapsible();
  void LoadButtonIcons();
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateCaptionFont();
  void AnimationStep();
  void OnSize(int newWidth, int newHeight);
  void OnClick(POINT point);
  void OnScroll(int request);
  // The scroll bar's range and page for the current panels and height; keeps the
  // position within them.
  void UpdateScrollBar();
  int ClientHeight() const;
  void Paint();
  void PaintCaption(HDC dc, PanelItem& panel, const RECT& strip);
  ui::UniqueBitmap DrawCaptionImage(HDC dc, int stripWidth) const;
  bool ValidIndex(int index) const { return index >= 0 && index < PanelCount(); }

  std::vector<PanelItem> panels;
  ui::UniqueFont captionFont;
  ui::UniqueIcon expandedIcon;
  ui::UniqueIcon collapsedIcon;
  UINT dpi = ui::kDesignDpi;
  int captionHeight = kMinimumCaptionHeight;
  int width = 0;
  int height = 0;
  int scrollTop = 0;
  int wheelRest = 0;  // wheel movement short of a whole step, kept for the next one
  std::function<DWORD()> tickSource = [] { return GetTickCount(); };
};

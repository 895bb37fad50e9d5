/*
 * Shows a column of child windows, each under a clickable caption that folds it, in a view that
 * scrolls. Folding sets a target and a timer; AnimationStep changes the heights, and LayoutPanels
 * places the windows from them. Positions are not stored: PanelRect adds up the captions, heights
 * and gaps above a panel and subtracts scrollTop, and layout, painting, clicks and scrolling into
 * view all use it. UpdateScrollBar keeps scrollTop in range, so it runs before a layout.
 * InitialiseCollapsible has to come before panels are added, since it empties the list.
 */
#include "ui/view/CollapsiblePanel.h"

#include <algorithm>

#include "ui/res/resource.h"

namespace {
constexpr int kGradientStripes = 64;
// Posted after a DPI change, so the panels are laid out once more after the system has
// re-scaled their dialogs.
constexpr UINT kLayoutAfterDpiChange = WM_APP + 22;

// Channel `shift` of the colour k/64 of the way from left to right.
BYTE Blend(COLORREF left, COLORREF right, int k, int shift) {
  // A COLORREF holds red at shift 0, green at 8 and blue at 16. From 0 to 255, k = 32 gives 255 *
  // 32 / 64 = 127; k stops at 63, which gives 251.
  const int a = (left >> shift) & 0xFF;
  const int b = (right >> shift) & 0xFF;
  return static_cast<BYTE>((a * (kGradientStripes - k) + b * k) / kGradientStripes);
}
}  // namespace

bool CCollapsiblePanelImpl::RegisterViewClass() {
  return RegisterWindowClass(kClassName, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, nullptr, nullptr,
                             LoadCursorW(nullptr, IDC_ARROW), nullptr);
}

int CCollapsiblePanelImpl::Px(int designPixels) const { return ui::Scaled(designPixels, dpi); }

void CCollapsiblePanelImpl::InitialiseCollapsible() {
  panels.clear();
  dpi = ui::WindowDpi(Handle());
  CreateCaptionFont();
}

void CCollapsiblePanelImpl::CreateCaptionFont() {
  // The view is created without a font of its own, so the captions use the GUI font, bold.
  LOGFONTW description{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(description), &description);
  // A normal weight of 400 would become 1100, so the sum is capped at FW_HEAVY, 900.
  description.lfWeight = std::min<LONG>(description.lfWeight + 700, FW_HEAVY);
  // The stock font is made for the system's DPI; the captions follow the window's.
  description.lfHeight = MulDiv(description.lfHeight, static_cast<int>(dpi), static_cast<int>(ui::SystemDpi()));
  captionFont.reset(CreateFontIndirectW(&description));
}

void CCollapsiblePanelImpl::LoadButtonIcons() {
  // The icon files hold a picture for each common scale, so the size asked for is drawn,
  // not stretched.
  const HINSTANCE module = GetModuleHandleW(nullptr);
  const int size = Px(kIconSize);
  expandedIcon.reset(
      static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(IDI_PANEL_EXPANDED), IMAGE_ICON, size, size, 0)));
  collapsedIcon.reset(
      static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(IDI_PANEL_COLLAPSED), IMAGE_ICON, size, size, 0)));
}

void CCollapsiblePanelImpl::SetDpi(UINT newDpi) {
  if (newDpi == dpi) return;
  // The heights are scaled while dpi still holds the old value: 300 pixels at 96 DPI become 450 at
  // 144. A panel at rest is then set exactly to open or shut, while a moving one goes on from its
  // scaled height.
  for (PanelItem& panel : panels) {
    panel.fullHeight = MulDiv(panel.fullHeight, static_cast<int>(newDpi), static_cast<int>(dpi));
    panel.currentHeight = MulDiv(panel.currentHeight, static_cast<int>(newDpi), static_cast<int>(dpi));
    if (panel.animationEnd == 0) panel.currentHeight = panel.expanded ? panel.fullHeight : 0;
  }
  dpi = newDpi;
  CreateCaptionFont();
  LoadButtonIcons();
  Remeasure();
  LayoutPanels();
  PostMessageW(Handle(), kLayoutAfterDpiChange, 0, 0);
}

// The window's height at this moment becomes the unfolded height, so it must have its final size
// before. It is moved to its place only by the next LayoutPanels.
int CCollapsiblePanelImpl::AddPanel(HWND window, const std::wstring& caption) {
  RECT bounds{};
  GetWindowRect(window, &bounds);
  PanelItem item;
  item.window = window;
  item.caption = caption;
  item.fullHeight = bounds.bottom - bounds.top;
  item.currentHeight = item.fullHeight;
  SetParent(window, Handle());
  panels.push_back(std::move(item));
  if (Handle() != nullptr) InvalidateRect(Handle(), nullptr, FALSE);
  ShowWindow(window, SW_SHOWNA);
  return PanelCount() - 1;
}

bool CCollapsiblePanelImpl::IsPanelExpanded(int index) const { return ValidIndex(index) && panels[index].expanded; }

bool CCollapsiblePanelImpl::ExpandPanel(int index, bool expand, bool animate) {
  if (!ValidIndex(index)) return false;
  PanelItem& panel = panels[index];
  if (panel.expanded == expand) return true;
  panel.expanded = expand;
  // Without animation the end is now, so the AnimationStep below settles the panel at once.
  panel.animationEnd = tickSource() + (animate ? kAnimationLength : 0);
  // A folding panel stays visible while it shrinks.
  ShowWindow(panel.window, SW_SHOWNA);
  // Started before the step, which stops the timer again when nothing moves.
  SetTimer(Handle(), kAnimationTimer, kAnimationStep, nullptr);
  AnimationStep();
  return true;
}

void CCollapsiblePanelImpl::AnimationStep() {
  const DWORD now = tickSource();
  bool moving = false;
  for (PanelItem& panel : panels) {
    if (panel.animationEnd == 0) continue;
    if (now < panel.animationEnd) {
      // Each tick halves the distance left. Opening to 200 from 0 gives 100, 150, 175; folding
      // from 200 gives 100, 50, 25. The exact end is set once the time is up.
      const int remaining = (panel.expanded ? panel.fullHeight - panel.currentHeight : panel.currentHeight) / 2;
      panel.currentHeight = panel.expanded ? panel.fullHeight - remaining : remaining;
      moving = true;
    } else {
      panel.animationEnd = 0;
      panel.currentHeight = panel.expanded ? panel.fullHeight : 0;
      ShowWindow(panel.window, panel.expanded ? SW_SHOWNA : SW_HIDE);
    }
  }
  LayoutPanels();
  if (!moving) KillTimer(Handle(), kAnimationTimer);
}

RECT CCollapsiblePanelImpl::PanelRect(int index, bool withCaption) const {
  if (!ValidIndex(index)) return RECT{};
  RECT area{};
  GetClientRect(Handle(), &area);
  InflateRect(&area, -Px(kMarginX), -Px(kMarginY));
  // The scroll bar takes the right margin's place, so the panels lose little width.
  if ((GetWindowLongW(Handle(), GWL_STYLE) & WS_VSCROLL) != 0) area.right += Px(kMarginX);
  int top = area.top - scrollTop;
  // With a top margin of 10, captions of 24, a gap of 8 and scrollTop 30, panel 1 below a body of
  // 100 starts at 10 - 30 + 24 + 100 + 8 = 112.
  for (int j = 0; j < index; ++j) top += captionHeight + panels[j].currentHeight + Px(kGap);
  const int bodyTop = top + captionHeight;
  return RECT{area.left, withCaption ? top : bodyTop, area.right, bodyTop + panels[index].currentHeight};
}

// Has to add up the same parts as PanelRect, plus the lower margin, or the last panel could not be
// scrolled fully into view.
int CCollapsiblePanelImpl::ContentHeight() const {
  int total = 2 * Px(kMarginY);
  for (const PanelItem& panel : panels) total += captionHeight + panel.currentHeight;
  if (!panels.empty()) total += (PanelCount() - 1) * Px(kGap);
  return total;
}

int CCollapsiblePanelImpl::ClientHeight() const {
  RECT client{};
  GetClientRect(Handle(), &client);
  return client.bottom - client.top;
}

void CCollapsiblePanelImpl::UpdateScrollBar() {
  const int content = ContentHeight();
  const int page = ClientHeight();
  scrollTop = std::clamp(scrollTop, 0, std::max(0, content - page));
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // The range includes its last value: for 500 pixels of content it is 0 to 499, and a page of 500
  // makes the bar disappear.
  info.nMax = content - 1;
  info.nPage = static_cast<UINT>(std::max(page, 0));
  info.nPos = scrollTop;
  // Showing or hiding the bar changes the view's width, which lays the panels out again.
  SetScrollInfo(Handle(), SB_VERT, &info, TRUE);
}

void CCollapsiblePanelImpl::ScrollTo(int position) {
  const int previous = scrollTop;
  scrollTop = position;
  UpdateScrollBar();
  // Compared after the clamping, so callers may pass positions out of range and a scroll at either
  // end moves nothing.
  if (scrollTop != previous) LayoutPanels();
}

void CCollapsiblePanelImpl::ScrollIntoView(int index) {
  if (!ValidIndex(index)) return;
  const RECT panel = PanelRect(index, true);
  const int page = ClientHeight();
  int position = scrollTop;
  if (panel.bottom > page) position += panel.bottom - page;
  // The top wins when the panel is taller than the page. With a page of 300 and a panel from 50 to
  // 450, the bottom asks for 150 more, which would put the top at -100, so the view moves by 50
  // instead.
  if (panel.top - (position - scrollTop) < 0) position = scrollTop + panel.top;
  ScrollTo(position);
}

void CCollapsiblePanelImpl::OnScroll(int request) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  // The message carries only 16 bits of the thumb's position; nTrackPos has all 32.
  info.fMask = SIF_TRACKPOS;
  GetScrollInfo(Handle(), SB_VERT, &info);
  const int page = ClientHeight();
  switch (request) {
    case SB_LINEUP:
      ScrollTo(scrollTop - Px(kScrollLine));
      break;
    case SB_LINEDOWN:
      ScrollTo(scrollTop + Px(kScrollLine));
      break;
    case SB_PAGEUP:
      ScrollTo(scrollTop - page);
      break;
    case SB_PAGEDOWN:
      ScrollTo(scrollTop + page);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      ScrollTo(info.nTrackPos);
      break;
    case SB_TOP:
      ScrollTo(0);
      break;
    case SB_BOTTOM:
      ScrollTo(ContentHeight());
      break;
    default:
      break;
  }
}

void CCollapsiblePanelImpl::LayoutPanels() {
  UpdateScrollBar();
  InvalidateRect(Handle(), nullptr, FALSE);
  HDWP batch = BeginDeferWindowPos(PanelCount());
  for (int i = 0; i < PanelCount() && batch != nullptr; ++i) {
    const RECT body = PanelRect(i, false);
    batch = DeferWindowPos(batch, panels[i].window, nullptr, body.left, body.top, body.right - body.left,
                           body.bottom - body.top, SWP_NOACTIVATE | SWP_NOZORDER);
  }
  // A failed DeferWindowPos returns null and the batch is gone, so it must not be ended.
  if (batch != nullptr) EndDeferWindowPos(batch);
}

void CCollapsiblePanelImpl::Remeasure() {
  // Without a width no caption can be drawn; OnSize calls this again when one arrives.
  if (width == 0) return;
  // The images were drawn for the old width, caption height and DPI; PaintCaption makes new ones
  // when needed.
  for (PanelItem& panel : panels) panel.captionImage.reset();
  HDC dc = GetDC(Handle());
  TEXTMETRICW metrics{};
  {
    ui::SelectedObject font(dc, captionFont.get());
    GetTextMetricsW(dc, &metrics);
  }
  ReleaseDC(Handle(), dc);
  captionHeight = std::max<int>(metrics.tmHeight + Px(kCaptionPadding), Px(kMinimumCaptionHeight));
  InvalidateRect(Handle(), nullptr, FALSE);
}

void CCollapsiblePanelImpl::OnSize(int newWidth, int newHeight) {
  height = newHeight;
  if (newWidth == width) {
    // The panels stay where they are unless the new height leaves room below the last one.
    ScrollTo(scrollTop);
    return;
  }
  width = newWidth;
  Remeasure();
  LayoutPanels();
}

void CCollapsiblePanelImpl::OnClick(POINT point) {
  for (int i = 0; i < PanelCount(); ++i) {
    RECT strip = PanelRect(i, true);
    strip.bottom = strip.top + captionHeight;
    if (PtInRect(&strip, point)) {
      ExpandPanel(i, !IsPanelExpanded(i), true);
      return;
    }
  }
}

ui::UniqueBitmap CCollapsiblePanelImpl::DrawCaptionImage(HDC dc, int stripWidth) const {
  // Made from dc, not from the canvas: a new memory DC holds a monochrome bitmap, and one
  // compatible with it would have no colours.
  ui::UniqueBitmap image(CreateCompatibleBitmap(dc, stripWidth, captionHeight));
  ui::MemoryDC canvas(dc);
  if (!image || canvas == nullptr) return image;
  ui::SelectedObject selected(canvas, image.get());

  const RECT all{0, 0, stripWidth, captionHeight};
  ui::UniqueBrush background(CreateSolidBrush(kBackground));
  FillRect(canvas, &all, background.get());

  // Only the top corners are round: the shape's bottom lies far below the strip.
  const int farBottom = captionHeight * 4;
  const int corner = Px(kCorner);
  ui::UniqueRegion rounded(CreateRoundRectRgn(0, 0, stripWidth + 1, farBottom, corner, corner));
  SelectClipRgn(canvas, rounded.get());
  // With 256 colours or fewer the strip keeps the plain background.
  if (GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) > 8) {
    for (int k = 0; k < kGradientStripes; ++k) {
      // Each stripe ends where the next begins, so rounding leaves no gaps: at width 100 the first
      // covers 0 to 1, the second 1 to 3. Below 64 pixels some are empty and skipped.
      const RECT stripe{k * stripWidth / kGradientStripes, 0, (k + 1) * stripWidth / kGradientStripes,
                        captionHeight};
      if (stripe.right <= stripe.left) continue;
      ui::UniqueBrush colour(CreateSolidBrush(RGB(Blend(kGradientLeft, kGradientRight, k, 0),
                                                  Blend(kGradientLeft, kGradientRight, k, 8),
                                                  Blend(kGradientLeft, kGradientRight, k, 16))));
      FillRect(canvas, &stripe, colour.get());
    }
  }
  SelectClipRgn(canvas, nullptr);

  ui::UniquePen outline(CreatePen(PS_SOLID, Px(1), kGradientRight));
  ui::SelectedObject pen(canvas, outline.get());
  ui::SelectedObject noFill(canvas, GetStockObject(NULL_BRUSH));
  RoundRect(canvas, 0, 0, stripWidth, farBottom, corner, corner);
  return image;
}

void CCollapsiblePanelImpl::PaintCaption(HDC dc, PanelItem& panel, const RECT& strip) {
  const int stripWidth = strip.right - strip.left;
  // The image holds no icon or text, so folding a panel does not make it stale.
  if (!panel.captionImage) panel.captionImage = DrawCaptionImage(dc, stripWidth);
  {
    ui::MemoryDC source(dc);
    ui::SelectedObject image(source, panel.captionImage.get());
    BitBlt(dc, strip.left, strip.top, stripWidth, captionHeight, source, 0, 0, SRCCOPY);
  }
  const int iconSize = Px(kIconSize);
  DrawIconEx(dc, strip.right - Px(24), strip.top + Px(3), panel.expanded ? expandedIcon.get() : collapsedIcon.get(),
             iconSize, iconSize, 0, nullptr, DI_NORMAL);
  RECT text{strip.left + Px(10), strip.top, strip.right - Px(30), strip.bottom};
  SetTextColor(dc, kCaptionText);
  DrawTextW(dc, panel.caption.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void CCollapsiblePanelImpl::Paint() {
  PAINTSTRUCT paint{};
  HDC screen = BeginPaint(Handle(), &paint);
  const RECT& area = paint.rcPaint;
  const int areaWidth = area.right - area.left;
  const int areaHeight = area.bottom - area.top;
  if (areaWidth > 0 && areaHeight > 0) {
    // Everything is drawn into one bitmap and copied to the screen in one step.
    ui::MemoryDC canvas(screen);
    ui::UniqueBitmap offscreen(CreateCompatibleBitmap(screen, areaWidth, areaHeight));
    ui::SelectedObject target(canvas, offscreen.get());
    // Lets the drawing below use client coordinates: for an area starting at y = 200, client row
    // 200 lands in bitmap row 0. It is undone before the copy, which reads from 0, 0.
    SetViewportOrgEx(canvas, -area.left, -area.top, nullptr);

    ui::UniqueBrush background(CreateSolidBrush(kBackground));
    FillRect(canvas, &area, background.get());
    ui::SelectedObject font(canvas, captionFont.get());
    SetBkMode(canvas, TRANSPARENT);
    for (int i = 0; i < PanelCount(); ++i) {
      RECT strip = PanelRect(i, true);
      strip.bottom = strip.top + captionHeight;
      RECT overlap{};
      if (IntersectRect(&overlap, &strip, &area)) PaintCaption(canvas, panels[i], strip);
    }
    SetViewportOrgEx(canvas, 0, 0, nullptr);
    BitBlt(screen, area.left, area.top, areaWidth, areaHeight, canvas, 0, 0, SRCCOPY);
  }
  EndPaint(Handle(), &paint);
}

LRESULT CCollapsiblePanelImpl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      OnSize(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_TIMER:
      if (wParam != kAnimationTimer) break;
      AnimationStep();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnClick(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_VSCROLL:
      OnScroll(LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL: {
      // Whole steps only; what is left of the movement counts towards the next one.
      wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
      const int notches = wheelRest / WHEEL_DELTA;
      // A delta of -150 gives -1 notch, as the division rounds towards zero, and leaves -30.
      // Negative means towards the user and scrolls down.
      wheelRest -= notches * WHEEL_DELTA;
      ScrollTo(scrollTop - notches * Px(kWheelNotch));
      return 0;
    }
    case kLayoutAfterDpiChange:
      LayoutPanels();
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(captionFont.get());
    case WM_ERASEBKGND:
      return 1;  // painting fills the background itself
    case WM_PAINT:
      Paint();
      return 0;
    case WM_DESTROY:
      KillTimer(Handle(), kAnimationTimer);
      break;
    default:
      break;
  }
  return DefaultHandling(message, wParam, lParam);
}

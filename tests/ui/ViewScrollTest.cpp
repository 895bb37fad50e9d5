// The panel view on a screen lower than its panels: the window keeps to the work area,
// and the view scrolls with its scroll bar and the mouse wheel until the last panel is in
// sight. ui_test_small_screen runs these on a 1366x768 screen, ui_test_small_screen_150
// on a 1920x1080 one at 150%.
#include <windows.h>

#include "QuenvarWindowTest.h"
#include "platform/WorkArea.h"
#include "settings/StoredSettings.h"
#include "ui/window/Dpi.h"

namespace {

using ViewScrollTest = QuenvarWindowTest;

int ClientHeight(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return client.bottom;
}

bool HasScrollBar(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL) != 0; }

void Wheel(HWND window, int notches) { SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, notches * WHEEL_DELTA), 0); }

// The panel's window where the view says it is.
void ExpectLaidOut(CView& view, int index) {
  RECT panel{};
  GetWindowRect(view.Panels(index)->Handle(), &panel);
  MapWindowPoints(nullptr, view.Handle(), reinterpret_cast<POINT *>(&panel), 2);
  const RECT body = view.PanelRect(index, false);
  EXPECT_EQ(panel.top, body.top) << index;
  EXPECT_EQ(panel.bottom, body.bottom) << index;
}

TEST_F(ViewScrollTest, LastPanelScrollsIntoSightWithTheBarAndTheWheel) {
  Start();
  const UINT dpi = ui::WindowDpi(frame->Handle());
  const platform::ScreenRect area = platform::DesktopWorkArea();
  RECT window{};
  GetWindowRect(frame->Handle(), &window);
  EXPECT_LE(window.bottom - window.top, area.bottom - area.top);
  EXPECT_GE(window.top, area.top);
  EXPECT_LE(window.bottom, area.bottom);

  CView& view = frame->View();
  const int page = ClientHeight(view.Handle());
  const int last = CView::kPanelCount - 1;
  ASSERT_GT(view.ContentHeight(), page) << "the panels fit this screen: nothing to scroll";
  EXPECT_TRUE(HasScrollBar(view.Handle()));
  EXPECT_EQ(view.ScrollPosition(), 0);
  EXPECT_GT(view.PanelRect(last, false).bottom, page);

  // The bar's bottom end shows the last panel whole, the bottom margin below it.
  SendMessageW(view.Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  Pump();
  EXPECT_EQ(view.ScrollPosition(), view.ContentHeight() - page);
  EXPECT_EQ(view.PanelRect(last, false).bottom, page - ui::Scaled(12, dpi));
  for (int i = 0; i < CView::kPanelCount; ++i) ExpectLaidOut(view, i);

  // The wheel turned over a panel reaches the view: one notch up, then back down; it
  // stops at either end.
  const int bottom = view.ScrollPosition();
  Wheel(Effects(), 1);
  EXPECT_EQ(view.ScrollPosition(), bottom - ui::Scaled(60, dpi));
  Wheel(Effects(), -1);
  EXPECT_EQ(view.ScrollPosition(), bottom);
  Wheel(view.Handle(), -3);
  EXPECT_EQ(view.ScrollPosition(), bottom);
  // Half notches add up to a whole one.
  SendMessageW(view.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), 0);
  EXPECT_EQ(view.ScrollPosition(), bottom);
  SendMessageW(view.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), 0);
  EXPECT_EQ(view.ScrollPosition(), bottom - ui::Scaled(60, dpi));
  Wheel(view.Handle(), 100);
  EXPECT_EQ(view.ScrollPosition(), 0);
  EXPECT_EQ(view.PanelRect(0, true).top, ui::Scaled(12, dpi));

  // A click on a caption strip scrolled into sight folds that panel.
  SendMessageW(view.Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  const RECT strip = view.PanelRect(last, true);
  SendMessageW(view.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(strip.left + 40, strip.top + 5));
  EXPECT_FALSE(view.IsPanelExpanded(last));
}

TEST_F(ViewScrollTest, BarGoesWhenThePanelsFitAgain) {
  Start();
  CView& view = frame->View();
  ASSERT_GT(view.ContentHeight(), ClientHeight(view.Handle())) << "the panels fit this screen: nothing to scroll";
  SendMessageW(view.Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  for (int i = 1; i < CView::kPanelCount; ++i) view.ExpandPanel(i, false, false);
  Pump();
  EXPECT_LE(view.ContentHeight(), ClientHeight(view.Handle()));
  EXPECT_EQ(view.ScrollPosition(), 0);
  EXPECT_FALSE(HasScrollBar(view.Handle()));
  for (int i = 0; i < CView::kPanelCount; ++i) ExpectLaidOut(view, i);

  // Opened again, the panels need the bar once more; nothing moves until it is used.
  for (int i = 1; i < CView::kPanelCount; ++i) view.ExpandPanel(i, true, false);
  Pump();
  EXPECT_TRUE(HasScrollBar(view.Handle()));
  EXPECT_EQ(view.ScrollPosition(), 0);
  SendMessageW(view.Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(view.ScrollPosition(), ui::Scaled(20, ui::WindowDpi(view.Handle())));
}

}  // namespace

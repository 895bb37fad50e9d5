// The window at the screen's resolution: every size given for 96 DPI scales with the
// window's DPI, every control lies inside its panel and the window with its whole text in
// view and clear of the others, and a move to a screen of another DPI lays everything out
// again. These tests run at 96 DPI with the other window tests and once more at 144 DPI
// (150%, ui_test_150), where QUENVAR_TEST_DPI names the DPI the window must have.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "QuenvarWindowTest.h"
#include "platform/WorkArea.h"
#include "settings/Presets.h"
#include "settings/StoredSettings.h"
#include "settings/WindowPlacement.h"
#include "ui/res/resource.h"
#include "ui/window/Dpi.h"

namespace {

using DpiTest = QuenvarWindowTest;
using ui::Scaled;

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

std::string Describe(const RECT& rect) {
  return "(" + std::to_string(rect.left) + "," + std::to_string(rect.top) + ")-(" + std::to_string(rect.right) + "," +
         std::to_string(rect.bottom) + ")";
}

std::string Utf8(const std::wstring& text) {
  std::string result;
  for (wchar_t c : text) result += c < 128 ? static_cast<char>(c) : '?';
  return result;
}

// Whether one of the two is the up-down control of the other.
bool Buddies(HWND one, HWND other) {
  const auto steps = [](HWND upDown, HWND box) {
    wchar_t className[32] = L"";
    GetClassNameW(upDown, className, 32);
    return lstrcmpiW(className, UPDOWN_CLASSW) == 0 &&
           reinterpret_cast<HWND>(SendMessageW(upDown, UDM_GETBUDDY, 0, 0)) == box;
  };
  return steps(one, other) || steps(other, one);
}

// The client area of `window` in screen coordinates.
RECT ScreenClient(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  return client;
}

// The window's DPI, checked against the one the test run asks for.
UINT CheckedDpi(HWND window) {
  const UINT dpi = ui::WindowDpi(window);
  if (const char* wanted = std::getenv("QUENVAR_TEST_DPI")) {
    EXPECT_EQ(dpi, static_cast<UINT>(std::atoi(wanted)));
  }
  return dpi;
}

// Width of `text` (without its mnemonic marks) in the control's font.
int TextWidth(HWND control, std::wstring text) {
  std::erase(text, L'&');
  HDC dc = GetDC(control);
  const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  return extent.cx;
}

// The room a control leaves for its text: a check box loses its box and the gap after
// it, a push button its edges, a drop-down list its arrow button.
int TextRoom(HWND control, UINT dpi) {
  RECT client{};
  GetClientRect(control, &client);
  wchar_t className[32] = L"";
  GetClassNameW(control, className, 32);
  const LONG style = GetWindowLongW(control, GWL_STYLE);
  if (lstrcmpiW(className, L"Button") == 0) {
    const LONG kind = style & BS_TYPEMASK;
    if (kind == BS_AUTOCHECKBOX || kind == BS_CHECKBOX) {
      return client.right - ui::SystemMetric(SM_CXMENUCHECK, dpi) - Scaled(4, dpi);
    }
    return client.right - 2 * Scaled(3, dpi);
  }
  if (lstrcmpiW(className, L"ComboBox") == 0) return client.right - ui::SystemMetric(SM_CXVSCROLL, dpi) - Scaled(4, dpi);
  return client.right;
}

TEST_F(DpiTest, SizesGivenForNinetySixDpiScaleWithTheWindow) {
  Start();
  const UINT dpi = CheckedDpi(frame->Handle());
  EXPECT_EQ(frame->Dpi(), dpi);
  MINMAXINFO limits{};
  SendMessageW(frame->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, Scaled(700, dpi));
  EXPECT_EQ(limits.ptMaxTrackSize.x, Scaled(700, dpi));
  EXPECT_EQ(limits.ptMinTrackSize.y, Scaled(320, dpi));
  const platform::ScreenRect area = platform::DesktopWorkArea();
  EXPECT_EQ(limits.ptMaxTrackSize.y, std::min<int>(Scaled(820, dpi), area.bottom - area.top));
  const RECT window = WindowRect(frame->Handle());
  EXPECT_EQ(window.right - window.left, Scaled(700, dpi));

  // The bottom pane with the bar, the view's margins, gaps and caption strips.
  RECT client{};
  GetClientRect(frame->Handle(), &client);
  POINT barTop{0, WindowRect(Bar()).top};
  ScreenToClient(frame->Handle(), &barTop);
  EXPECT_EQ(client.bottom - barTop.y + ui::SystemMetric(SM_CYSIZEFRAME, dpi), Scaled(100, dpi));
  CView& view = frame->View();
  EXPECT_EQ(view.PanelRect(0, true).top, Scaled(12, dpi));
  EXPECT_EQ(view.PanelRect(0, true).left, Scaled(10, dpi));
  EXPECT_GE(view.CaptionHeight(), Scaled(22, dpi));
  for (int i = 1; i < CView::kPanelCount; ++i) {
    EXPECT_EQ(view.PanelRect(i, true).top, view.PanelRect(i - 1, false).bottom + Scaled(8, dpi)) << "panel " << i;
  }
}

TEST_F(DpiTest, EveryControlLiesInsideItsPanelAndTheWindowWithItsWholeText) {
  Start();
  const UINT dpi = CheckedDpi(frame->Handle());
  // As high as the screen lets it be; the view scrolls each panel into sight.
  SetWindowPos(frame->Handle(), nullptr, 0, 0, Scaled(700, dpi), Scaled(820, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  const RECT window = ScreenClient(frame->Handle());
  const RECT view = ScreenClient(frame->View().Handle());
  EXPECT_TRUE(Inside(view, window)) << Describe(view);

  struct Panel {
    const char* name;
    HWND dialog;
    RECT container;
    int index;  // in the view; -1 for the control bar
  };
  for (const Panel& panel :
       {Panel{"source", Source(), view, 0}, Panel{"destination", Destination(), view, 1},
        Panel{"renaming", Renaming(), view, 2}, Panel{"resize", Resizing(), view, 3},
        Panel{"effects", Effects(), view, 4}, Panel{"control bar", Bar(), window, -1}}) {
    SCOPED_TRACE(panel.name);
    if (panel.index >= 0) frame->View().ScrollIntoView(panel.index);
    Pump();
    const RECT area = WindowRect(panel.dialog);
    EXPECT_TRUE(Inside(area, panel.container)) << Describe(area);
    std::vector<HWND> placed;
    for (HWND control = GetWindow(panel.dialog, GW_CHILD); control != nullptr;
         control = GetWindow(control, GW_HWNDNEXT)) {
      const std::wstring text = Text(control);
      const RECT rect = WindowRect(control);
      EXPECT_TRUE(Inside(rect, area)) << Utf8(text) << " " << Describe(rect);
      // No two controls share a pixel, but for an up-down control, which lies over the
      // right border of the box it steps.
      for (HWND other : placed) {
        if (Buddies(control, other)) continue;
        RECT common{};
        const RECT otherRect = WindowRect(other);
        EXPECT_FALSE(IntersectRect(&common, &rect, &otherRect))
            << GetDlgCtrlID(control) << " " << Describe(rect) << " and " << GetDlgCtrlID(other) << " "
            << Describe(otherRect);
      }
      placed.push_back(control);
      wchar_t className[32] = L"";
      GetClassNameW(control, className, 32);
      if (text.empty() || lstrcmpiW(className, L"Edit") == 0) continue;
      EXPECT_LE(TextWidth(control, text), TextRoom(control, dpi)) << Utf8(text);
    }
  }
}

TEST_F(DpiTest, EveryStarterPresetsNameFitsThePresetListAndAnyNameTheAlsoWriteList) {
  Start();
  const UINT dpi = CheckedDpi(frame->Handle());
  HWND list = GetDlgItem(Bar(), IDC_PRESET);
  const auto count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
  EXPECT_EQ(count, 5);
  for (int i = 0; i < count; ++i) {
    std::wstring name(static_cast<size_t>(SendMessageW(list, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
    name.resize(static_cast<size_t>(SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name.data()))));
    EXPECT_LE(TextWidth(list, name), TextRoom(list, dpi)) << Utf8(name);
  }

  // The longest name of wide letters is wider than the list, which scrolls to show it.
  ASSERT_TRUE(PresetStore(kSettingsSubPath).Save(std::wstring(kLongestPresetName, L'W'), *store));
  SendMessageW(Bar(), WM_COMMAND, MAKEWPARAM(IDC_PRESET, CBN_DROPDOWN), reinterpret_cast<LPARAM>(list));
  HWND alsoWrite = AlsoWrite();
  const std::vector<std::wstring> names = ListItems(alsoWrite);
  ASSERT_EQ(names.size(), 5u);
  for (size_t i = 0; i < names.size(); ++i) {
    RECT label{};
    ListView_GetItemRect(alsoWrite, static_cast<int>(i), &label, LVIR_LABEL);
    EXPECT_LE(TextWidth(alsoWrite, names[i]), label.right - label.left) << Utf8(names[i]);
  }
}

TEST_F(DpiTest, MovingToAScreenOfAnotherDpiTakesTheSuggestedRectangleAndScalesTheLayout) {
  Start();
  const UINT from = frame->Dpi();
  const UINT to = from * 3 / 2;
  SetWindowPos(frame->Handle(), nullptr, 20, 30, Scaled(700, from), Scaled(500, from), SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  CView& view = frame->View();
  std::vector<int> heights;
  for (int i = 0; i < CView::kPanelCount; ++i) heights.push_back(view.CurrentHeight(i));

  // What the system sends when the window is dragged onto the other screen.
  RECT suggested{40, 50, 40 + Scaled(700, to), 50 + Scaled(500, to)};
  SendMessageW(frame->Handle(), WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
  Pump();

  EXPECT_EQ(frame->Dpi(), to);
  const RECT window = WindowRect(frame->Handle());
  EXPECT_EQ(Describe(window), Describe(suggested));
  MINMAXINFO limits{};
  SendMessageW(frame->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, Scaled(700, to));
  const platform::ScreenRect area = platform::DesktopWorkArea();
  EXPECT_EQ(limits.ptMaxTrackSize.y, std::min<int>(Scaled(820, to), area.bottom - area.top));

  RECT client{};
  GetClientRect(frame->Handle(), &client);
  POINT barTop{0, WindowRect(Bar()).top};
  ScreenToClient(frame->Handle(), &barTop);
  EXPECT_EQ(client.bottom - barTop.y + ui::SystemMetric(SM_CYSIZEFRAME, to), Scaled(100, to));
  EXPECT_EQ(view.PanelRect(0, true).top, Scaled(12, to));
  for (int i = 0; i < CView::kPanelCount; ++i) {
    EXPECT_EQ(view.CurrentHeight(i), MulDiv(heights[i], static_cast<int>(to), static_cast<int>(from))) << i;
    const RECT body = view.PanelRect(i, false);
    RECT panel = WindowRect(view.Panels(i)->Handle());
    MapWindowPoints(nullptr, view.Handle(), reinterpret_cast<POINT*>(&panel), 2);
    EXPECT_EQ(Describe(panel), Describe(body)) << i;
  }
}

TEST_F(DpiTest, PlacementStoredAtAnotherDpiComesBackWithinTheLimitsAndOnTheWorkArea) {
  const platform::ScreenRect area = platform::DesktopWorkArea();
  struct Case {
    const char* name;
    int width, height;  // as a screen of another DPI stored them
  };
  for (const Case& c : {Case{"twice the DPI", 1400, 1640}, Case{"two thirds of the DPI", 467, 213}}) {
    SCOPED_TRACE(c.name);
    WindowPlacementRecord stored;
    stored.left = area.right - c.width / 2;
    stored.top = area.bottom - c.height / 2;
    stored.right = stored.left + c.width;
    stored.bottom = stored.top + c.height;
    WriteStoredPlacement(kSettingsSubPath, stored);
    Start();
    const UINT dpi = CheckedDpi(frame->Handle());
    const RECT window = WindowRect(frame->Handle());
    EXPECT_EQ(window.right - window.left, Scaled(700, dpi));
    EXPECT_GE(window.bottom - window.top, Scaled(320, dpi));
    EXPECT_LE(window.bottom - window.top, Scaled(820, dpi));
    EXPECT_GE(window.left, area.left);
    EXPECT_GE(window.top, area.top);
    EXPECT_LE(window.right, std::max<LONG>(area.right, area.left + Scaled(700, dpi)));
    EXPECT_LE(window.bottom, std::max<LONG>(area.bottom, area.top + window.bottom - window.top));
    Close();
  }
}

}  // namespace

/*
 * Ties the window's life to the worker, the settings and the child windows. Create leads to
 * WM_CREATE, where OnCreate starts the worker, loads the store and builds splitter, view and bar;
 * RestorePlacement then shows the window. WM_CLOSE stops new files, saves and destroys the window,
 * and StopWorker afterwards waits for what is still being written. Sizes go through Px, so dpi_
 * has to be current before any layout.
 */
#include "ui/MainFrame.h"

#include <algorithm>

#include "platform/WorkArea.h"
#include "settings/StoredSettings.h"
#include "settings/WindowPlacement.h"
#include "ui/res/resource.h"

namespace {
constexpr wchar_t kClassName[] = L"QuenvarMainFrame";

WINDOWPLACEMENT ToPlatform(const WindowPlacementRecord& record) {
  WINDOWPLACEMENT placement{};
  // The placement functions need the platform structure's own size here, so the stored length is
  // not used.
  placement.length = sizeof(placement);
  placement.flags = record.flags;
  placement.showCmd = record.showCommand;
  placement.ptMinPosition = POINT{record.minX, record.minY};
  placement.ptMaxPosition = POINT{record.maxX, record.maxY};
  placement.rcNormalPosition = RECT{record.left, record.top, record.right, record.bottom};
  return placement;
}

WindowPlacementRecord FromPlatform(const WINDOWPLACEMENT& placement) {
  WindowPlacementRecord record;
  record.length = placement.length;
  record.flags = placement.flags;
  record.showCommand = placement.showCmd;
  record.minX = placement.ptMinPosition.x;
  record.minY = placement.ptMinPosition.y;
  record.maxX = placement.ptMaxPosition.x;
  record.maxY = placement.ptMaxPosition.y;
  record.left = placement.rcNormalPosition.left;
  record.top = placement.rcNormalPosition.top;
  record.right = placement.rcNormalPosition.right;
  record.bottom = placement.rcNormalPosition.bottom;
  return record;
}
}  // namespace

CMainFrame::CMainFrame(SettingsStore& store, ui::MessageLoop& loop, const std::wstring& commandLine)
    : store_(store), loop_(loop), view(store, commandLine), controlBar(store) {}

CMainFrame::~CMainFrame() {
  // The window goes while the object is still whole, because WM_DESTROY must reach this class's
  // HandleMessage, which uses loop_. StopWorker does nothing if it ran before.
  if (Handle() != nullptr) DestroyWindow(Handle());
  StopWorker();
}

bool CMainFrame::Create() {
  const HINSTANCE module = GetModuleHandleW(nullptr);
  const auto icon = [module](int size) {
    return static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, size, size, LR_SHARED));
  };
  if (!RegisterWindowClass(kClassName, 0, icon(32), icon(16), LoadCursorW(nullptr, IDC_ARROW),
                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1))) {
    return false;
  }
  // OnCreate runs inside this call; its failure becomes -1 for WM_CREATE, then a null handle and
  // false here.
  return CreateBound(WS_EX_APPWINDOW | WS_EX_WINDOWEDGE, kClassName, title.c_str(),
                     WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, CW_USEDEFAULT, CW_USEDEFAULT,
                     CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr) != nullptr;
}

// WM_GETMINMAXINFO arrives before WM_CREATE, while dpi_ is still 0, so the window itself is asked
// then.
UINT CMainFrame::Dpi() const { return dpi_ != 0 ? dpi_ : ui::WindowDpi(Handle()); }

int CMainFrame::Px(int designPixels) const { return ui::Scaled(designPixels, Dpi()); }

void CMainFrame::ShowIcons() {
  const HINSTANCE module = GetModuleHandleW(nullptr);
  const auto icon = [this, module](int metric) {
    const int size = ui::SystemMetric(metric, Dpi());
    return reinterpret_cast<LPARAM>(
        LoadImageW(module, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, size, size, LR_SHARED));
  };
  SendMessageW(Handle(), WM_SETICON, ICON_BIG, icon(SM_CXICON));
  SendMessageW(Handle(), WM_SETICON, ICON_SMALL, icon(SM_CXSMICON));
}

bool CMainFrame::OnCreate() {
  dpi_ = ui::WindowDpi(Handle());
  ShowIcons();
  processor.Start();
  // Set as soon as the worker is started, so that the destructor stops it even if a later step
  // fails.
  workerRunning = true;
  controlBar.SetReferences(view, processor);
  // Defaults first, then the registry over them. Both precede the bar, whose preset list reads
  // ChosenPreset and AlsoWrite from the store as it is created.
  PutDefaults(store_);
  store_.LoadFromRegistry(kSettingsSubPath);

  // The order matters: view and bar are children of the splitter, and the bar looks up a list
  // inside the view's destination panel.
  if (!splitter.Create(Handle()) || !view.Create(splitter.Handle()) || !controlBar.Create(splitter.Handle())) {
    return false;
  }
  splitter.SetPanes(view.Handle(), controlBar.Handle());
  view.SetChangeListener([this] { controlBar.OnPanelsChanged(); });
  splitter.SetBottomHeight(Px(kControlBarHeight));

  accelerators = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
  loop_.AddFilter(this);
  SetWindowTextW(Handle(), title.c_str());
  return true;
}

void CMainFrame::RestorePlacement(int startShowCommand) {
  // Started without a show state of its own, the program opens as a normal window.
  if (startShowCommand == SW_SHOWDEFAULT) startShowCommand = SW_SHOWNORMAL;
  WindowPlacementRecord record;
  if (!ReadStoredPlacement(kSettingsSubPath, record, Px(kDefaultPlacementMargin))) {
    ShowWindow(Handle(), startShowCommand);
    return;
  }
  WINDOWPLACEMENT placement = ToPlatform(record);
  // Only a maximised state is taken over; anything else (minimised, hidden) opens normally.
  if (placement.showCmd != SW_SHOWMAXIMIZED) placement.showCmd = SW_SHOWNORMAL;
  SetWindowPlacement(Handle(), &placement);
  KeepOnWorkArea(placement.rcNormalPosition);
  // An explicit start state wins, but only after the placement is set: started minimised, the
  // window still restores to its stored rectangle. A stored maximised state survives a normal
  // start.
  if (startShowCommand != SW_SHOWNORMAL) ShowWindow(Handle(), startShowCommand);
}

void CMainFrame::KeepOnWorkArea(const RECT& stored) {
  // A placement stored at another DPI comes back with this DPI's width and height limits
  // applied; the window is then moved where it fits the work area, caption first, so it
  // stays in reach. A placement that needed no change stays exactly where it was stored.
  WINDOWPLACEMENT applied{};
  applied.length = sizeof(applied);
  if (!GetWindowPlacement(Handle(), &applied)) return;
  RECT& normal = applied.rcNormalPosition;
  const int width = normal.right - normal.left;
  const int height = normal.bottom - normal.top;
  if (width == stored.right - stored.left && height == stored.bottom - stored.top) return;
  const platform::ScreenRect area = platform::DesktopWorkArea();
  // The left edge is checked last, so it wins when the window is wider than the area. With an area
  // from 0 to 1920 and a width of 700, a left of 1500 becomes 1220; with an area only 600 wide it
  // becomes 0.
  const int left = std::max<int>(area.left, std::min<int>(normal.left, area.right - width));
  const int top = std::max<int>(area.top, std::min<int>(normal.top, area.bottom - height));
  normal = RECT{left, top, left + width, top + height};
  SetWindowPlacement(Handle(), &applied);
}

void CMainFrame::SavePlacement() const {
  // The default gives a filled structure with its length set, which GetWindowPlacement requires.
  WINDOWPLACEMENT placement = ToPlatform(DefaultPlacement(Px(kDefaultPlacementMargin)));
  if (!GetWindowPlacement(Handle(), &placement)) return;
  WriteStoredPlacement(kSettingsSubPath, FromPlatform(placement));
}

void CMainFrame::OnDpiChanged(UINT newDpi, const RECT& suggested) {
  // Comes before everything else: ShowIcons and Px read it, and SetWindowPos below asks for the
  // size limits through WM_GETMINMAXINFO.
  dpi_ = newDpi;
  ShowIcons();
  view.SetDpi(newDpi);
  splitter.SetDpi(newDpi);
  splitter.SetBottomHeight(Px(kControlBarHeight));
  // The system's suggestion keeps the window's place and its size in design pixels; the
  // size limits of the new DPI apply on the way.
  SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMainFrame::OnClose() {
  // First, so that no file begins once the close is asked for.
  controlBar.StopRuns();
  // The ticks are read from their live control and the placement from the window, so all saving
  // comes before DestroyWindow.
  view.SaveState();
  controlBar.SaveState();
  store_.SaveToRegistry(kSettingsSubPath);
  SavePlacement();
  DestroyWindow(Handle());
}

void CMainFrame::StopWorker() {
  if (!workerRunning) return;
  // Cleared at once, so that a second call, as from the destructor, returns without waiting.
  workerRunning = false;
  controlBar.StopRuns();
  processor.Stop();
  controlBar.FinishFilesUnderWay();
}

bool CMainFrame::PreTranslateMessage(MSG& message) {
  if (accelerators != nullptr && TranslateAcceleratorW(Handle(), accelerators, &message)) return true;
  HWND bar = controlBar.Handle();
  // IsDialogMessageW also dispatches what it accepts, so true means the message needs nothing
  // more. Messages for the panels do not match here and fall through.
  if (bar != nullptr && (message.hwnd == bar || IsChild(bar, message.hwnd))) {
    return IsDialogMessageW(bar, &message) != FALSE;
  }
  return false;
}

LRESULT CMainFrame::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate() ? 0 : -1;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      // Equal minimum and maximum widths fix the width: 700 at 96 DPI, 1050 at 144.
      limits->ptMinTrackSize = POINT{Px(kWidth), Px(kMinimumHeight)};
      // Never taller than the work area: the panel view scrolls what does not fit.
      const platform::ScreenRect area = platform::DesktopWorkArea();
      // The outer max keeps the upper limit from falling below the lower one. At 96 DPI a work
      // area 1040 high gives 820, one 728 high gives 728 and one 300 high gives 320.
      const int highest = std::max(Px(kMinimumHeight), std::min(Px(kMaximumHeight), area.bottom - area.top));
      limits->ptMaxTrackSize = POINT{Px(kWidth), highest};
      return 0;
    }
    case WM_DPICHANGED:
      OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_SIZE:
      // A minimised window has no size worth laying out, and WM_SIZE may find the splitter not
      // created yet.
      if (wParam != SIZE_MINIMIZED && splitter.Handle() != nullptr) {
        MoveWindow(splitter.Handle(), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      }
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DESTROY:
      loop_.RemoveFilter(this);
      PostQuitMessage(1);
      return 0;
    default:
      return DefaultHandling(message, wParam, lParam);
  }
}

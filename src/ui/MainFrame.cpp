#include "ui/MainFrame.h"

#include "settings/StoredSettings.h"
#include "settings/WindowPlacement.h"
#include "ui/res/resource.h"

namespace {
constexpr wchar_t kClassName[] = L"QuenvarMainFrame";

WINDOWPLACEMENT ToPlatform(const WindowPlacementRecord& record) {
  WINDOWPLACEMENT placement{};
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
  return CreateBound(WS_EX_APPWINDOW | WS_EX_WINDOWEDGE, kClassName, title.c_str(),
                     WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, CW_USEDEFAULT, CW_USEDEFAULT,
                     CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr) != nullptr;
}

bool CMainFrame::OnCreate() {
  processor.Start();
  workerRunning = true;
  controlBar.SetReferences(view, processor);
  PutDefaults(store_);
  store_.LoadFromRegistry(kSettingsSubPath);

  if (!splitter.Create(Handle()) || !view.Create(splitter.Handle()) || !controlBar.Create(splitter.Handle())) {
    return false;
  }
  splitter.SetPanes(view.Handle(), controlBar.Handle());
  splitter.SetBottomHeight(kControlBarHeight);

  accelerators = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
  loop_.AddFilter(this);
  SetWindowTextW(Handle(), title.c_str());
  return true;
}

void CMainFrame::RestorePlacement(int startShowCommand) {
  // Started without a show state of its own, the program opens as a normal window.
  if (startShowCommand == SW_SHOWDEFAULT) startShowCommand = SW_SHOWNORMAL;
  WindowPlacementRecord record;
  if (!ReadStoredPlacement(kSettingsSubPath, record)) {
    ShowWindow(Handle(), startShowCommand);
    return;
  }
  WINDOWPLACEMENT placement = ToPlatform(record);
  // Only a maximised state is taken over; anything else (minimised, hidden) opens normally.
  if (placement.showCmd != SW_SHOWMAXIMIZED) placement.showCmd = SW_SHOWNORMAL;
  SetWindowPlacement(Handle(), &placement);
  if (startShowCommand != SW_SHOWNORMAL) ShowWindow(Handle(), startShowCommand);
}

void CMainFrame::SavePlacement() const {
  WINDOWPLACEMENT placement = ToPlatform(DefaultPlacement());
  if (!GetWindowPlacement(Handle(), &placement)) return;
  WriteStoredPlacement(kSettingsSubPath, FromPlatform(placement));
}

void CMainFrame::OnClose() {
  view.SaveState();
  store_.SaveToRegistry(kSettingsSubPath);
  SavePlacement();
  DestroyWindow(Handle());
}

void CMainFrame::StopWorker() {
  if (!workerRunning) return;
  workerRunning = false;
  processor.CancelAll();
  processor.Stop();
}

bool CMainFrame::PreTranslateMessage(MSG& message) {
  if (accelerators != nullptr && TranslateAcceleratorW(Handle(), accelerators, &message)) return true;
  HWND bar = controlBar.Handle();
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
      limits->ptMinTrackSize = POINT{kWidth, kMinimumHeight};
      limits->ptMaxTrackSize = POINT{kWidth, kMaximumHeight};
      return 0;
    }
    case WM_SIZE:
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

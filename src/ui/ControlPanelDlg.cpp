#include "ui/ControlPanelDlg.h"

#include <uxtheme.h>

#include "settings/StoredSettings.h"
#include "ui/AboutDlg.h"
#include "ui/res/resource.h"
#include "ui/view/View.h"

namespace {
// Posted to the bar when a run ends on the worker thread.
constexpr UINT kRunFinished = WM_APP + 1;
}  // namespace

void ControlPanelDlg::SetReferences(CView& panelView, JobProcessor& jobProcessor) {
  view = &panelView;
  runs = std::make_unique<ConversionControl>(jobProcessor, indicator, *this);
}

bool ControlPanelDlg::Create(HWND parent) { return CreateModeless(parent, IDD_CONTROL_BAR) != nullptr; }

void ControlPanelDlg::OnInitDialog() {
  barWindow = Handle();
  progressBar = Item(IDC_PROGRESS);
  // The classic segmented bar, so that the bar colour shows under a visual style too.
  SetWindowTheme(progressBar, L"", L"");
  SendMessageW(progressBar, PBM_SETBARCOLOR, 0, kBarColour);
  alsoWrite.Attach(GetDlgItem(view->Destination().Handle(), IDC_ALSO_WRITE));
  presets.Attach(Handle(), *view);
}

void ControlPanelDlg::ShowIdle() {
  EnableWindow(Item(IDC_CANCEL), FALSE);
  EnableWindow(Item(IDC_CONVERT), TRUE);
}

void ControlPanelDlg::OnFinished() {
  HWND bar = barWindow;
  if (bar == nullptr) return;
  // A window is changed on its own thread only; the worker hands the change over
  // without waiting for it.
  if (GetWindowThreadProcessId(bar, nullptr) == GetCurrentThreadId()) {
    ShowIdle();
  } else {
    PostMessageW(bar, kRunFinished, 0, 0);
  }
}

void ControlPanelDlg::Convert() {
  EnableWindow(Item(IDC_CANCEL), TRUE);
  EnableWindow(Item(IDC_CONVERT), FALSE);
  view->SaveState();
  SaveState();
  if (store_.Flags(keys::UseSourceFolder)) store_.SetString(keys::DestPath, store_.Strings(keys::SourcePath));
  store_.SaveToRegistry(kSettingsSubPath);
  runs->Start(store_);
}

void ControlPanelDlg::Cancel() { runs->Cancel(); }

void ControlPanelDlg::StopRuns() {
  if (runs) runs->Stop();
}

void ControlPanelDlg::FinishFilesUnderWay() {
  if (runs) runs->FinishFilesUnderWay();
}

void ControlPanelDlg::ShowAbout() { CAboutDlg().Show(GetActiveWindow()); }

INT_PTR ControlPanelDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog();
      return TRUE;
    case kRunFinished:
      ShowIdle();
      return TRUE;
    case WM_DESTROY:
      barWindow = nullptr;
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_CONVERT:
          Convert();
          return TRUE;
        case IDC_CANCEL:
          Cancel();
          return TRUE;
        case ID_APP_ABOUT:
          ShowAbout();
          return TRUE;
        default:
          return presets.OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
      }
    default:
      return FALSE;
  }
}

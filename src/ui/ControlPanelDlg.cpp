/*
 * Runs the control bar: it gathers the settings from panels and bar, builds the outputs of a run
 * and hands them to ConversionControl; the end of the run comes back through OnFinished.
 * SetReferences must come before Create, because the dialog's initialisation uses view and Convert
 * needs runs. The buttons change on the window's thread, so a call from the worker reads
 * barWindow, which is atomic for that, and posts a message to it.
 */
#include "ui/ControlPanelDlg.h"

#include <uxtheme.h>

#include "engine/RunOutputs.h"
#include "settings/Presets.h"
#include "settings/StoredSettings.h"
#include "ui/AboutDlg.h"
#include "ui/res/resource.h"
#include "ui/view/View.h"

namespace {
// Posted to the bar when a run ends on the worker thread.
constexpr UINT kRunFinished = WM_APP + 1;

// The run takes its destination from DestPath, so the source folder goes there when it is
// the destination.
void TakeSourceFolderAsDestination(SettingsStore& settings) {
  if (settings.Flags(keys::UseSourceFolder)) settings.SetString(keys::DestPath, settings.Strings(keys::SourcePath));
}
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
  // The list lies in the destination panel, so the view's windows must exist by now. It is
  // attached before the presets, whose Attach fills it through Show.
  alsoWrite.Attach(GetDlgItem(view->Destination().Handle(), IDC_ALSO_WRITE));
  presets.Attach(Handle(), *view);
}

void ControlPanelDlg::ShowIdle() {
  EnableWindow(Item(IDC_CANCEL), FALSE);
  EnableWindow(Item(IDC_CONVERT), TRUE);
}

void ControlPanelDlg::OnFinished() {
  // One copy serves both the test and the post, as WM_DESTROY may clear barWindow in between.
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

std::vector<SettingsStore> ControlPanelDlg::FurtherOutputs(std::vector<std::wstring>& names) {
  std::vector<SettingsStore> outputs;
  const PresetStore stored(kSettingsSubPath);
  for (const std::wstring& name : alsoWrite.Ticked()) {
    PresetValues values;
    if (!stored.Read(name, values) || StoreHolds(values, store_)) continue;
    // The preset goes onto a copy, which leaves store_ as the panels have it. The destination is
    // then worked out again from the copy's own values.
    SettingsStore& output = outputs.emplace_back(store_);
    ApplyPreset(values, output);
    TakeSourceFolderAsDestination(output);
    names.push_back(name);
  }
  return outputs;
}

void ControlPanelDlg::Convert() {
  // The panels' values must be in the store first: the destination, the saved settings and the
  // comparison in FurtherOutputs all start from them. They are saved even when the outputs turn
  // out not to go together.
  view->SaveState();
  SaveState();
  TakeSourceFolderAsDestination(store_);
  store_.SaveToRegistry(kSettingsSubPath);
  // Kept parallel to outputs: entry 0 is the store's own output, and FurtherOutputs adds one name
  // for each store it adds. With two presets ticked and one of them skipped, both lists hold 2
  // entries.
  std::vector<std::wstring> names{L"the panels' settings"};
  std::vector<SettingsStore> further = FurtherOutputs(names);
  std::vector<SettingsStore> outputs{store_};
  outputs.insert(outputs.end(), further.begin(), further.end());
  if (const std::wstring problem = OutputsProblem(outputs); !problem.empty()) {
    std::wstring text = L"These outputs cannot be written in one run:\n";
    for (size_t i = 0; i < names.size(); ++i) text += std::to_wstring(i + 1) + L". " + names[i] + L"\n";
    text += L"\nThe " + problem + L".";
    MessageBoxW(GetAncestor(Handle(), GA_ROOT), text.c_str(), L"Quenvar", MB_OK | MB_ICONWARNING);
    return;
  }
  // Set before Start, so that an end reported during it is not overwritten.
  EnableWindow(Item(IDC_CANCEL), TRUE);
  EnableWindow(Item(IDC_CONVERT), FALSE);
  runs->Start(store_, {}, std::move(further));
}

void ControlPanelDlg::Cancel() { runs->Cancel(); }

void ControlPanelDlg::StopRuns() {
  // Null until SetReferences has run.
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

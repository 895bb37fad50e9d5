#include "ui/QuenvarProgram.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <memory>

#include "engine/EngineTables.h"
#include "settings/StoredSettings.h"
#include "ui/MainFrame.h"
#include "ui/preset/PresetRequest.h"
#include "ui/preset/PresetRunDlg.h"

namespace {

bool PresetExists(const std::wstring& subPath) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, (L"Software\\" + subPath).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

// The conversion Explorer asked for: the preset's settings on top of the defaults, the
// progress window instead of the main window. The user's own settings are neither read
// nor saved.
int RunPresetConversion(const PresetRequest& request) {
  const std::wstring subPath = kSettingsSubPath + L"\\Presets\\" + request.presetName;
  if (!PresetExists(subPath)) {
    MessageBoxW(nullptr, (L"There is no preset named \"" + request.presetName + L"\" any more.").c_str(), L"Quenvar",
                MB_OK | MB_ICONWARNING);
    return 0;
  }
  SettingsStore store;
  PutDefaults(store);
  store.LoadFromRegistry(subPath);
  JobProcessor processor;
  processor.Start();
  CPresetRunDlg dialog(store, processor, request);
  dialog.Show();
  processor.CancelAll();
  processor.Stop();
  dialog.FinishFilesUnderWay();
  return 1;
}

// The main window until it is closed.
int RunMainWindow(const std::wstring& commandLine, int showCommand) {
  ui::MessageLoop loop;
  SettingsStore store;
  auto frame = std::make_unique<CMainFrame>(store, loop, commandLine);
  int exitCode = 0;
  if (frame->Create()) {
    frame->RestorePlacement(showCommand);
    exitCode = loop.Run();
  }
  // The windows are gone by now, so the worker's last progress sends find no window
  // to wait for.
  frame->StopWorker();
  return exitCode;
}

}  // namespace

int RunQuenvar(const std::wstring& commandLine, int showCommand) {
  // The folder browser and the file manager launch need a single-threaded apartment.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);

  GetEngineTables();  // built once, before the window that shows them
  PresetRequest request;
  int exitCode = 0;
  switch (ParsePresetCommand(commandLine, request)) {
    case PresetCommand::Read:
      exitCode = RunPresetConversion(request);
      break;
    case PresetCommand::Unreadable:
      break;  // the extension's file is gone: there is nothing to convert
    case PresetCommand::None:
      exitCode = RunMainWindow(commandLine, showCommand);
      break;
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return exitCode;
}

#include "ui/QuenvarProgram.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <memory>

#include "engine/EngineTables.h"
#include "ui/MainFrame.h"

int RunQuenvar(const std::wstring& commandLine, int showCommand) {
  // The folder browser and the file manager launch need a single-threaded apartment.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);

  ui::MessageLoop loop;
  GetEngineTables();  // built once, before the window that shows them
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
  frame.reset();
  if (SUCCEEDED(com)) CoUninitialize();
  return exitCode;
}

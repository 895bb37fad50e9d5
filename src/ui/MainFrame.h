#pragma once
// The main window "Quenvar": the panel view above the control bar, 700 pixels wide,
// 320 to 820 pixels high (at 96 DPI; every size scales with the window's DPI). It owns the
// worker, loads the settings while it is created and saves them, with its placement, when
// it is closed.
#include <string>

#include "engine/JobProcessor.h"
#include "settings/SettingsStore.h"
#include "ui/ControlPanelDlg.h"
#include "ui/view/View.h"
#include "ui/window/Dpi.h"
#include "ui/window/MessageLoop.h"
#include "ui/window/SplitterWindow.h"
#include "ui/window/Window.h"

class CMainFrame : public ui::Window, public ui::MessageFilter {
 public:
  static constexpr int kWidth = 700;
  static constexpr int kMinimumHeight = 320;
  static constexpr int kMaximumHeight = 820;
  static constexpr int kControlBarHeight = 100;

  CMainFrame(SettingsStore& store, ui::MessageLoop& loop, const std::wstring& commandLine);
  // Stops the worker if StopWorker has not.
  ~CMainFrame() override;

  // Creates the window (hidden); false when it cannot be created.
  bool Create();
  // Restores the stored placement and shows the window; never minimised because of a
  // stored placement.
  void RestorePlacement(int startShowCommand);
  // Cancels the run (no file begins afterwards), waits for the worker to end and the
  // files under way to be written; for after the windows are gone.
  void StopWorker();

  // Keyboard routing before dispatch: accelerators, then dialog navigation in the bar.
  bool PreTranslateMessage(MSG& message) override;

  // The DPI the window is laid out for; a size given for 96 DPI, at that DPI.
  UINT Dpi() const;
  int Px(int designPixels) const;

  CView& View() { return view; }
  ControlPanelDlg& ControlBar() { return controlBar; }
  JobProcessor& Processor() { return processor; }

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool OnCreate();
  void OnClose();
  void SavePlacement() const;
  void KeepOnWorkArea(const RECT& stored);
  void OnDpiChanged(UINT newDpi, const RECT& suggested);
  void ShowIcons();

  std::wstring title = L"Quenvar";
  SettingsStore& store_;
  ui::MessageLoop& loop_;
  JobProcessor processor;
  bool workerRunning = false;
  ui::SplitterWindow splitter;
  CView view;
  ControlPanelDlg controlBar;
  HACCEL accelerators = nullptr;
  UINT dpi_ = 0;  // 0 until the window knows it
};

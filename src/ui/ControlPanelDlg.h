#pragma once
// The strip below the panels: Convert starts a run, Cancel stops it, the progress bar
// counts the files begun, About shows the About box, the preset list loads, saves and
// deletes presets. It keeps the destination panel's "Also write:" list of presets in step
// with the preset list. It is the window's end of the run's progress protocol.
#include <atomic>
#include <memory>
#include <vector>

#include "engine/ConversionControl.h"
#include "engine/JobProcessor.h"
#include "engine/ProgressListener.h"
#include "settings/SettingsStore.h"
#include "ui/AlsoWriteList.h"
#include "ui/PresetChoice.h"
#include "ui/ProgressBarIndicator.h"
#include "ui/window/Dialog.h"

class CView;

class ControlPanelDlg : public ui::Dialog, public ProgressListener {
 public:
  static constexpr COLORREF kBarColour = RGB(83, 85, 108);

  explicit ControlPanelDlg(SettingsStore& store) : store_(store), alsoWrite(store), presets(store, alsoWrite) {}

  // Given by the main window while it is created; neither is owned.
  void SetReferences(CView& panelView, JobProcessor& jobProcessor);
  bool Create(HWND parent);

  // Cancel disabled, Convert enabled. Called on the worker thread at the end of a run
  // (the change is then handed to the window's thread) and on the window's thread
  // after a cancel.
  void OnFinished() override;

  // For the window's close: cancels the run without a word to the bar, so that no file
  // begins afterwards; the files under way go on.
  void StopRuns();

  // Returns once the files a run has under way are written: after a cancel they are
  // finished while the window goes on.
  void FinishFilesUnderWay();

  // The user changed a value in a panel.
  void OnPanelsChanged() { presets.OnPanelsChanged(); }
  // The bar's own state (the shown preset, the ticked ones) into the store, with the panels'.
  void SaveState() {
    presets.SaveState();
    alsoWrite.SaveState();
  }

 private:
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnInitDialog();
  // Starts a run that writes the panels' settings and each ticked preset, unless the
  // outputs cannot be written together: then a message box says why.
  void Convert();
  // Each ticked preset on top of the store's values, but for one the store already holds,
  // which would write the first output again; their names go to `names`.
  std::vector<SettingsStore> FurtherOutputs(std::vector<std::wstring>& names);
  void Cancel();
  void ShowAbout();
  void ShowIdle();

  SettingsStore& store_;
  CView* view = nullptr;
  // The bar's own window as the worker sees it: set when it is created, cleared when it is
  // destroyed.
  std::atomic<HWND> barWindow{nullptr};
  HWND progressBar = nullptr;
  ProgressBarIndicator indicator{progressBar};
  // Starts and cancels runs on the main window's processor.
  std::unique_ptr<ConversionControl> runs;
  CAlsoWriteList alsoWrite;
  CPresetChoice presets;
};

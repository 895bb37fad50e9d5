#pragma once
// The small window of a conversion that Explorer asked for with a saved preset: a
// progress bar, the file just converted and Cancel while the runs go, then a summary
// (converted, skipped, failed) with the reasons behind "Details", and Close.
//
// The selection becomes one run per folder: the selected files of each folder in one run
// over those files, each selected folder in a run over it (with its subfolders when the
// preset says so). Each run writes where the preset says, "the source folder" being that
// folder. The runs go one after another on the caller's job processor.
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/ConversionControl.h"
#include "settings/SettingsStore.h"
#include "ui/ProgressBarIndicator.h"
#include "ui/preset/PresetRequest.h"
#include "ui/window/Dialog.h"

class CPresetRunDlg : public ui::Dialog, private ProgressListener, private FileOutcomeObserver {
 public:
  // `store` holds the preset's settings; both outlive the dialog.
  CPresetRunDlg(SettingsStore& store, JobProcessor& processor, const PresetRequest& request);

  // Modal; returns when the user closes the summary.
  void Show();

  // Lets the runs' files under way finish; call after the processor has stopped.
  void FinishFilesUnderWay() { runs.FinishFilesUnderWay(); }

 private:
  struct Run {
    std::wstring folder;
    std::set<std::wstring> files;  // empty: the whole folder
  };

  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnFinished() override;
  void OnFileDone(const std::wstring& sourcePath, const ConversionOutcome& outcome) override;
  void OnFolderPassedOver(const std::wstring& folderPath, FolderPassedOver why, const std::string& reason) override;

  void PlanRuns(const std::vector<std::wstring>& paths);
  void StartNextRun();
  void ShowSummary();
  void ToggleDetails();

  SettingsStore& store;
  const std::wstring presetName;
  const bool navigateAfterConversion;       // the preset's choice
  std::set<std::wstring> destinationsOpened;
  HWND bar = nullptr;
  ProgressBarIndicator indicator{bar};
  ConversionControl runs;
  std::vector<Run> planned;
  size_t nextRun = 0;
  bool cancelled = false;
  bool done = false;  // the summary is shown: Close ends the dialog
  bool detailsShown = false;

  std::mutex lock;  // guards what the runs' threads report below
  int converted = 0;
  int skipped = 0;
  int failed = 0;
  std::wstring lastFile;
  std::vector<std::wstring> details;  // one line per file not converted: path and reason
};

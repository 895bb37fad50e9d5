#pragma once
// "Destination Folder": where results go, the output format with its quality and
// metadata, how camera raws are read, and the run's options for the files written.
#include "engine/OutputShape.h"
#include "settings/StoredSettings.h"
#include "ui/panels/APanel.h"

class CPanelDestination : public APanel {
 public:
  // The file-size limit the box holds while none is stored.
  static constexpr UINT kOfferedFileSizeKb = 500;

  explicit CPanelDestination(SettingsStore& store);

  // Then the enabling of the chosen format.
  void AllToControls() override;
  // Enables the quality box (and its spin control) when the chosen format can be written
  // with loss; "Remain original format" can, as its sources may be.
  void ApplyFormat();

 private:
  void OnInitDialog() override;
  void OnCommand(int controlId, int notification) override;
  // The destination box is usable exactly when the results do not go to the source folder.
  void EnableDestPath(bool useSourceFolder);

  TextBoxSetting destPath;
  CheckBoxSetting navigateAfterConversion;
  CheckBoxSetting useSourceFolder;
  CheckBoxSetting overwriteExistingFile;
  BoundedIntBoxSetting quality{kLowestQuality, kHighestQuality};
  CheckBoxSetting keepFileDates;
  SwitchedIntBoxSetting maxFileSize{static_cast<int32_t>(kLargestFileSizeKb)};
  ComboBoxSetting format;
  ComboBoxSetting metadata;
  ComboBoxSetting rawDevelop;
};

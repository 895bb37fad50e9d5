#pragma once
// "Destination Folder": where results go, the output format, and three run options.
#include "ui/panels/APanel.h"

class CPanelDestination : public APanel {
 public:
  explicit CPanelDestination(SettingsStore& store);

 private:
  void OnInitDialog() override;
  void OnCommand(int controlId, int notification) override;
  // The destination box is usable exactly when the results do not go to the source folder.
  void EnableDestPath(bool useSourceFolder);

  TextBoxSetting destPath;
  CheckBoxSetting navigateAfterConversion;
  CheckBoxSetting useSourceFolder;
  CheckBoxSetting overwriteExistingFile;
  ComboBoxSetting format;
};

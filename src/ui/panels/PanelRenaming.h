#pragma once
// "Renaming": the rename template with its token menu, and the upper-case switch.
#include "ui/controls/RenameMenu.h"
#include "ui/panels/APanel.h"

class CPanelRenaming : public APanel {
 public:
  explicit CPanelRenaming(SettingsStore& store);

  CRenameMenu& TokenMenu() { return renameMenu; }

 private:
  void OnInitDialog() override;
  void OnCommand(int controlId, int notification) override;

  TextBoxSetting renameCommand;
  CheckBoxSetting fileNameUppercase;
  CRenameMenu renameMenu;
};

#pragma once
// "Renaming": the rename template with its token menu, the upper-case switch, and what
// formats of one picture get of animations and documents of several pages.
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
  ComboBoxSetting frames;
  CRenameMenu renameMenu;
};

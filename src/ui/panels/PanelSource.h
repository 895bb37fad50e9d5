#pragma once
// "Source Folder": the folder whose pictures are converted, and whether its subfolders
// take part. Files and folders dropped on it become the source folder.
#include "ui/controls/DropFilesHandler.h"
#include "ui/panels/APanel.h"

class CPanelSource : public APanel, public CDropFilesHandler<CPanelSource> {
 public:
  explicit CPanelSource(SettingsStore& store);

  // Shows `path` in the source box; an existing file is shown as its folder. The store
  // takes the box's text only at the next save.
  void ShowSourceFolder(const std::wstring& path);
  void TakeDroppedPath(const std::wstring& path) { ShowSourceFolder(path); }

 private:
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnCommand(int controlId, int notification) override;

  TextBoxSetting sourcePath;
  CheckBoxSetting includingSubfolders;
  CheckBoxSetting saveFolderStructure;
  std::wstring shownPath;
};

#include "ui/panels/PanelDestination.h"

#include "engine/EngineTables.h"
#include "settings/StoredSettings.h"
#include "ui/res/resource.h"

CPanelDestination::CPanelDestination(SettingsStore& store) : APanel(store, IDD_PANEL_DESTINATION) {
  destPath.Register(IDC_DEST_PATH, keys::DestPath, this);
  navigateAfterConversion.Register(IDC_NAVIGATE_AFTER, keys::NavigateAfterConversion, this);
  useSourceFolder.Register(IDC_USE_SOURCE_FOLDER, keys::UseSourceFolder, this);
  overwriteExistingFile.Register(IDC_OVERWRITE, keys::OverwriteExistingFile, this);
}

void CPanelDestination::EnableDestPath(bool sourceFolder) { EnableWindow(Item(IDC_DEST_PATH), !sourceFolder); }

void CPanelDestination::OnInitDialog() {
  EnableDestPath(Store().Flags(keys::UseSourceFolder));
  HWND list = Item(IDC_FORMAT);
  format.Bind(list);
  format.Register(IDC_FORMAT, keys::Format, this);
  const FormatTable& formats = GetEngineTables().formats;
  for (int32_t i = 0; i < formats.Count(); ++i) {
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(formats.At(i)->description.c_str()));
  }
}

void CPanelDestination::OnCommand(int controlId, int) {
  switch (controlId) {
    case IDC_DEST_BROWSE:
      PickFolder(destPath);
      break;
    case IDC_DEST_EXPLORE:
      ExploreFolder(destPath);
      break;
    case IDC_USE_SOURCE_FOLDER:
      EnableDestPath(IsDlgButtonChecked(Handle(), IDC_USE_SOURCE_FOLDER) != BST_UNCHECKED);
      break;
    default:
      break;
  }
}

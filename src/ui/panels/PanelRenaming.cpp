/*
 * Ties the renaming controls to their stored settings: the text and check box in the constructor,
 * the list in OnInitDialog, because it is bound to a window that exists only then.
 */
#include "ui/panels/PanelRenaming.h"

#include "settings/StoredSettings.h"
#include "ui/res/resource.h"

CPanelRenaming::CPanelRenaming(SettingsStore& store) : APanel(store, IDD_PANEL_RENAMING) {
  renameCommand.Register(IDC_RENAME_COMMAND, keys::RenameCommand, this);
  fileNameUppercase.Register(IDC_UPPERCASE, keys::FileNameUppercase, this);
}

void CPanelRenaming::OnInitDialog() {
  renameMenu.Attach(Item(IDC_RENAME_COMMAND), Item(IDC_RENAME_MENU));
  HWND choices = Item(IDC_FRAMES);
  frames.Bind(choices);
  frames.Register(IDC_FRAMES, keys::Frames, this);
  // In the order of the stored values.
  for (const wchar_t* text : {L"First frame", L"Each frame as a file"}) {
    SendMessageW(choices, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
}

void CPanelRenaming::OnCommand(int controlId, int notification) {
  // Other notifications of the button, such as a change of focus, are ignored.
  if (controlId == IDC_RENAME_MENU && notification == BN_CLICKED) renameMenu.OnClicked();
}

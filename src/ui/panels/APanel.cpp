/*
 * Dispatches an option panel's messages to the hooks its derived classes override, and gives them
 * folder handling for their text boxes. The background brush is created before OnInitDialog runs
 * and is handed out by the colour messages. A command reaches OnCommand first and the change
 * listener second, so the listener finds the panel's own reaction already applied.
 */
#include "ui/panels/APanel.h"

#include <algorithm>

#include "platform/FileManager.h"
#include "ui/controls/FolderDlg.h"
#include "ui/controls/NoFlickerDialogResize.h"

std::wstring APanel::GetFolderText(const UISetting& setting) const {
  std::wstring text = setting.GetControlText();
  std::replace(text.begin(), text.end(), L'/', L'\\');
  return text;
}

void APanel::PickFolder(UISetting& setting) {
  CFolderDlg dialog(GetFolderText(setting), Handle());
  dialog.prompt = L"Please, choose folder.";
  // Cancelling leaves both the box and the store as they were.
  if (dialog.Browse() != IDOK) return;
  setting.SetControlText(dialog.selectedFolder);
  setting.FromControl();
}

void APanel::ExploreFolder(const UISetting& setting) const { platform::OpenInFileManager(GetFolderText(setting)); }

INT_PTR APanel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      background_.reset(CreateSolidBrush(kBackground));
      OnInitDialog();
      return TRUE;
    case WM_COMMAND: {
      const int notification = HIWORD(wParam);
      OnCommand(LOWORD(wParam), notification);
      // CBN_EDITCHANGE: a text typed into an editable drop-down.
      const bool changed = notification == EN_CHANGE || notification == BN_CLICKED || notification == CBN_SELCHANGE ||
                           notification == CBN_EDITCHANGE;
      if (changed && onChange_) onChange_();
      return TRUE;
    }
    case WM_DRAWITEM:
      OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      // The system paints with this brush after the return, so the panel keeps owning it; the
      // transparent mode lets it show behind label text.
      return reinterpret_cast<INT_PTR>(background_.get());
    case WM_SIZE:
      CNoFlickerDialogResize::OnSize(Handle(), wParam);
      return TRUE;
    default:
      return FALSE;
  }
}

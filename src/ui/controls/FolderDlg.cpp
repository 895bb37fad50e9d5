#include "ui/controls/FolderDlg.h"

#include <objbase.h>
#include <shlobj.h>

CFolderDlg::CFolderDlg(const std::wstring& initialText, HWND owner) : initialFolder(initialText), owner_(owner) {
  if (!initialFolder.empty()) return;
  wchar_t current[MAX_PATH] = L"";
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, current);
  if (length > 0 && length < MAX_PATH) initialFolder = current;
}

int CALLBACK CFolderDlg::OnBrowserEvent(HWND browser, UINT event, LPARAM, LPARAM data) {
  const auto* dialog = reinterpret_cast<const CFolderDlg*>(data);
  if (event == BFFM_INITIALIZED && !dialog->initialFolder.empty()) {
    SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(dialog->initialFolder.c_str()));
  }
  return 0;
}

int CFolderDlg::Browse() {
  selectedFolder.clear();
  BROWSEINFOW info{};
  info.hwndOwner = owner_;
  info.lpszTitle = prompt.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  info.lpfn = OnBrowserEvent;
  info.lParam = reinterpret_cast<LPARAM>(this);
  PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
  if (item != nullptr) {
    wchar_t path[MAX_PATH] = L"";
    if (SHGetPathFromIDListW(item, path)) selectedFolder = path;
    CoTaskMemFree(item);
  }
  return selectedFolder.empty() ? IDCANCEL : IDOK;
}

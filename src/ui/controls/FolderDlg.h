#pragma once
// The platform's folder browser: one existing file-system folder, opened on a folder
// given in advance, with a prompt above the tree.
#include <windows.h>

#include <string>

class CFolderDlg {
 public:
  // An empty initial text means the process's current folder.
  CFolderDlg(const std::wstring& initialText, HWND owner);

  // Shows the browser modally: IDOK when a folder was chosen (then in selectedFolder),
  // IDCANCEL otherwise.
  int Browse();

  std::wstring initialFolder;
  std::wstring prompt;
  std::wstring selectedFolder;

 private:
  static int CALLBACK OnBrowserEvent(HWND browser, UINT event, LPARAM, LPARAM data);

  HWND owner_;
};

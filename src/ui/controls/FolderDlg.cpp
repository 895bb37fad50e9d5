/*
 * Runs the shell's folder browser and turns the chosen item into a path. Browse hands its own
 * object to the callback through lParam, and the callback preselects the initial folder once the
 * browser window exists.
 */
#include "ui/controls/FolderDlg.h"

#include <objbase.h>
#include <shlobj.h>

namespace {
// The longest path Windows hands out, in characters with the terminator.
constexpr DWORD kLongestPath = 32768;
}  // namespace

CFolderDlg::CFolderDlg(const std::wstring& initialText, HWND owner) : initialFolder(initialText), owner_(owner) {
  if (!initialFolder.empty()) return;
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return;
  std::wstring current(needed, L'\0');
  const DWORD length = GetCurrentDirectoryW(needed, current.data());
  // The first call counts the terminator and the second does not: "C:\Temp" needs 8 and returns 7.
  // A length not below `needed` means the buffer was too small, and the initial folder stays
  // empty.
  if (length > 0 && length < needed) initialFolder = current.substr(0, length);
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
    std::wstring path(kLongestPath, L'\0');
    // Assigning from a plain pointer cuts the buffer at its terminator. An item without a path
    // leaves the result empty, which counts as cancelled.
    if (SHGetPathFromIDListEx(item, path.data(), kLongestPath, GPFIDL_DEFAULT)) selectedFolder = path.c_str();
    CoTaskMemFree(item);
  }
  return selectedFolder.empty() ? IDCANCEL : IDOK;
}

/*
 * Asks for a preset name in a modal dialog. Ask puts the suggestion into name, WM_INITDIALOG shows
 * it selected so that typing replaces it, and Accept overwrites it only with a text in which
 * PresetNameProblem finds nothing wrong. If the dialog is cancelled, Ask returns no name.
 */
#include "ui/PresetNameDlg.h"

#include "settings/Presets.h"
#include "ui/res/resource.h"

std::optional<std::wstring> CPresetNameDlg::Ask(HWND owner, const std::wstring& suggested) {
  name = suggested;
  if (RunModal(owner, IDD_PRESET_NAME) != IDOK) return std::nullopt;
  return name;
}

void CPresetNameDlg::Accept() {
  const int length = GetWindowTextLengthW(Item(IDC_PRESET_NAME));
  // One more for the terminator, which GetWindowTextW counts in its limit: 5 characters need 6.
  // The resize then cuts to what was copied.
  std::wstring typed(static_cast<size_t>(length) + 1, L'\0');
  typed.resize(static_cast<size_t>(GetWindowTextW(Item(IDC_PRESET_NAME), typed.data(), length + 1)));
  if (const std::wstring problem = PresetNameProblem(typed); !problem.empty()) {
    // The dialog stays open with the reason shown, so the user can correct the name or cancel.
    SetDlgItemTextW(Handle(), IDC_PRESET_NAME_PROBLEM, (problem + L".").c_str());
    SetFocus(Item(IDC_PRESET_NAME));
    return;
  }
  name = typed;
  EndDialog(Handle(), IDOK);
}

INT_PTR CPresetNameDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemTextW(Handle(), IDC_PRESET_NAME, name.c_str());
      SendDlgItemMessageW(Handle(), IDC_PRESET_NAME, EM_SETSEL, 0, -1);
      SetFocus(Item(IDC_PRESET_NAME));
      return FALSE;  // the focus is set
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          Accept();
          return TRUE;
        case IDCANCEL:
          EndDialog(Handle(), IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

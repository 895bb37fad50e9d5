/*
 * Builds the menu from kRenameTokens and writes chosen tokens into the template box. Menu
 * position, command identifier and table index are the same number, so reordering the table
 * reorders the menu with it; entry 0 must remain the full default template.
 */
#include "ui/controls/RenameMenu.h"

#include "ui/controls/RenameTokens.h"

bool CRenameMenu::Attach(HWND templateBox, HWND button) {
  edit = templateBox;
  if (!CButtonMenu::Attach(button)) return false;
  itemTexts.clear();
  for (const RenameToken& token : kRenameTokens) itemTexts.emplace_back(token.label);
  if (!BuildMenu()) return false;
  if (GetWindowTextLengthW(edit) == 0) InsertToken(0);
  return true;
}

void CRenameMenu::InsertToken(int index) {
  if (index < 0 || index >= static_cast<int>(kRenameTokens.size())) return;
  if (index == 0) SetWindowTextW(edit, L"");
  DWORD selectionEnd = 0;
  SendMessageW(edit, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&selectionEnd));
  // Collapsing the selection to its end makes EM_REPLACESEL insert there instead of overwriting
  // the selected text.
  SendMessageW(edit, EM_SETSEL, selectionEnd, selectionEnd);
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(kRenameTokens[index].token));
}

bool CRenameMenu::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (CButtonMenuCustom::ProcessWindowMessage(message, wParam, lParam, result)) return true;
  // A menu choice carries 0 in the high word.
  if (message != WM_COMMAND || HIWORD(wParam) != 0) return false;
  const int index = LOWORD(wParam);
  if (index >= static_cast<int>(kRenameTokens.size())) return false;
  InsertToken(index);
  result = 0;
  return true;
}

/*
 * Fills a one-column list control with preset names and check boxes, and carries the ticks between
 * it and the store. Attach comes first, as the other methods work on the control it keeps. Only
 * the first Show reads the store; later ones read the control, so ticks not saved yet survive a
 * refill.
 */
#include "ui/AlsoWriteList.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/CaseFold.h"
#include "settings/Presets.h"
#include "settings/StoredSettings.h"

void CAlsoWriteList::Attach(HWND list) {
  list_ = list;
  ListView_SetExtendedListViewStyle(list_, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  LVCOLUMNW column{};
  ListView_InsertColumn(list_, 0, &column);
}

void CAlsoWriteList::Show(const std::vector<std::wstring>& names) {
  // Read before the rows and names_ are replaced, since Ticked needs both as they were.
  std::vector<std::wstring> ticked = shown_ ? Ticked() : PresetNamesIn(store_.Strings(keys::AlsoWrite));
  for (std::wstring& name : ticked) name = platform::CaseFolded(name);
  ListView_DeleteAllItems(list_);
  names_ = names;
  shown_ = true;
  for (const std::wstring& name : names_) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    // Inserting at the current count appends, which keeps row i matched to names_[i] for Ticked.
    item.iItem = ListView_GetItemCount(list_);
    item.pszText = const_cast<wchar_t*>(name.c_str());
    const int index = ListView_InsertItem(list_, &item);
    const bool tick = std::find(ticked.begin(), ticked.end(), platform::CaseFolded(name)) != ticked.end();
    ListView_SetCheckState(list_, index, tick);
  }
  // The one column spans the list (a row's highlight with it) or, wider, takes the longest
  // name, which the list then scrolls to.
  ListView_SetColumnWidth(list_, 0, LVSCW_AUTOSIZE);
  RECT client{};
  GetClientRect(list_, &client);
  if (ListView_GetColumnWidth(list_, 0) < client.right) ListView_SetColumnWidth(list_, 0, client.right);
}

std::vector<std::wstring> CAlsoWriteList::Ticked() const {
  std::vector<std::wstring> names;
  for (size_t i = 0; i < names_.size(); ++i) {
    if (ListView_GetCheckState(list_, static_cast<int>(i))) names.push_back(names_[i]);
  }
  return names;
}

void CAlsoWriteList::SaveState() { store_.SetString(keys::AlsoWrite, PresetNameList(Ticked())); }

#include "ui/AlsoWriteList.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/CaseFold.h"
#include "settings/Presets.h"
#include "settings/StoredSettings.h"

void CAlsoWriteList::Attach(HWND list) {
  list_ = list;
  stored_ = PresetNamesIn(store_.Strings(keys::AlsoWrite));
  ListView_SetExtendedListViewStyle(list_, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  LVCOLUMNW column{};
  ListView_InsertColumn(list_, 0, &column);
}

void CAlsoWriteList::Show(const std::vector<std::wstring>& names) {
  std::vector<std::wstring> ticked = ListView_GetItemCount(list_) > 0 ? Ticked() : stored_;
  for (std::wstring& name : ticked) name = platform::CaseFolded(name);
  ListView_DeleteAllItems(list_);
  for (const std::wstring& name : names) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = ListView_GetItemCount(list_);
    item.pszText = const_cast<wchar_t*>(name.c_str());
    const int index = ListView_InsertItem(list_, &item);
    const bool tick = std::find(ticked.begin(), ticked.end(), platform::CaseFolded(name)) != ticked.end();
    ListView_SetCheckState(list_, index, tick);
  }
  stored_.clear();
  // The one column is as wide as the longest name, which the list scrolls to when it is
  // wider than the list.
  ListView_SetColumnWidth(list_, 0, LVSCW_AUTOSIZE);
}

std::vector<std::wstring> CAlsoWriteList::Ticked() const {
  std::vector<std::wstring> names;
  const int count = ListView_GetItemCount(list_);
  for (int i = 0; i < count; ++i) {
    if (!ListView_GetCheckState(list_, i)) continue;
    wchar_t text[kLongestPresetName * 2 + 1] = L"";
    ListView_GetItemText(list_, i, 0, text, static_cast<int>(std::size(text)));
    names.emplace_back(text);
  }
  return names;
}

void CAlsoWriteList::SaveState() { store_.SetString(keys::AlsoWrite, PresetNameList(Ticked())); }

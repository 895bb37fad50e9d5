/*
 * Keeps the drop-down, the cached preset values and the panels in agreement. Refill rereads the
 * presets into names and values and ends in ShowMatching, which compares them with the panels'
 * present values and sets the selection, chosen and the Delete button. Choosing, saving and
 * deleting lead there too, so the selection follows from what the panels hold and not from the
 * last click alone.
 */
#include "ui/PresetChoice.h"

#include <algorithm>

#include "settings/StoredSettings.h"
#include "ui/PresetNameDlg.h"
#include "ui/res/resource.h"
#include "ui/view/View.h"

CPresetChoice::CPresetChoice(SettingsStore& store, CAlsoWriteList& alsoWrite)
    : store_(store), alsoWrite_(alsoWrite), presets_(kSettingsSubPath) {}

void CPresetChoice::Attach(HWND bar, CView& panelView) {
  bar_ = bar;
  view = &panelView;
  list = GetDlgItem(bar, IDC_PRESET);
  chosen = store_.Strings(keys::ChosenPreset);
  Refill();
}

void CPresetChoice::Refill() {
  names = presets_.Names();
  values.clear();
  // values[name] makes an entry even if Read fails, so each name can later be looked up with at()
  // without throwing.
  for (const std::wstring& name : names) presets_.Read(name, values[name]);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kCurrentSettings));
  // The open list is as wide as its longest name, so that a long one shows whole there.
  HDC dc = GetDC(list);
  // A fresh DC has the system font; measuring needs the list's own, and the old one goes back
  // before the release.
  const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  RECT box{};
  GetWindowRect(list, &box);
  LONG widest = box.right - box.left;
  for (const std::wstring& name : names) {
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SIZE extent{};
    GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &extent);
    widest = std::max(widest, extent.cx + 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL));
  }
  SelectObject(dc, previous);
  ReleaseDC(list, dc);
  SendMessageW(list, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest), 0);
  alsoWrite_.Show(names);
  ShowMatching();
}

SettingsStore CPresetChoice::PanelValues() const {
  SettingsStore shown(store_);
  view->PanelsInto(shown);
  return shown;
}

void CPresetChoice::ShowMatching() {
  const SettingsStore shown = PanelValues();
  const auto holds = [this, &shown](const std::wstring& name) { return StoreHolds(values.at(name), shown); };
  auto match = std::find(names.begin(), names.end(), chosen);
  // The chosen preset is kept while it still matches, otherwise the first match in list order is
  // taken. If presets A and B hold the same values and B was chosen, B stays selected, at index 2,
  // as entry 0 is "(current settings)".
  if (match == names.end() || !holds(*match)) match = std::find_if(names.begin(), names.end(), holds);
  const bool found = match != names.end();
  SendMessageW(list, CB_SETCURSEL, found ? 1 + (match - names.begin()) : 0, 0);
  // A change that matches no preset clears chosen, so undoing it selects the first match, which
  // need not be the earlier choice.
  chosen = found ? *match : L"";
  EnableWindow(GetDlgItem(bar_, IDC_PRESET_DELETE), found);
}

void CPresetChoice::SaveState() { store_.SetString(keys::ChosenPreset, chosen); }

std::wstring CPresetChoice::Selected() const {
  const auto index = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
  // Entry 0 and the -1 for no selection both give the empty name.
  return index >= 1 && index <= static_cast<int>(names.size()) ? names[static_cast<size_t>(index - 1)] : L"";
}

void CPresetChoice::Choose() {
  const std::wstring name = Selected();
  if (!name.empty()) {
    // What the panels show but the store does not hold yet (a typed folder) stays.
    view->PanelsToStore();
    ApplyPreset(values.at(name), store_);
    chosen = name;
    // Change notices can come while the panels are half filled and match no preset; without the
    // flag ShowMatching would then clear chosen.
    filling = true;
    view->PanelsFromStore();
    filling = false;
  }
  // With "(current settings)" picked nothing is loaded, and the selection returns to whatever the
  // panels hold.
  ShowMatching();
}

void CPresetChoice::SaveAs() {
  const std::optional<std::wstring> name = CPresetNameDlg().Ask(GetAncestor(bar_, GA_ROOT), Selected());
  if (!name) return;
  if (presets_.Save(*name, PanelValues())) chosen = *name;
  Refill();
}

void CPresetChoice::Delete() {
  const std::wstring name = Selected();
  if (name.empty()) return;
  // chosen may still hold this name; once it is gone from names, ShowMatching looks for another
  // match.
  presets_.Delete(name);
  Refill();
}

bool CPresetChoice::OnCommand(int controlId, int notification) {
  switch (controlId) {
    case IDC_PRESET:
      // The list is read again as it opens: the command line may have changed it.
      if (notification == CBN_DROPDOWN) Refill();
      if (notification == CBN_SELCHANGE) Choose();
      return true;
    case IDC_PRESET_SAVE:
      SaveAs();
      return true;
    case IDC_PRESET_DELETE:
      Delete();
      return true;
    default:
      return false;
  }
}

void CPresetChoice::OnPanelsChanged() {
  if (!filling && list != nullptr) ShowMatching();
}

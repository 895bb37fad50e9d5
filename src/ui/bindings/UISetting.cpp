/*
 * Moves single values between the store and controls found by identifier in the container's
 * dialog; the combo box uses a bound handle instead. Reads come from Store() but writes go to
 * FromControlStore(), so the same FromControl can fill another store. Register must come first,
 * since the container pointer is null until then.
 */
#include "ui/bindings/UISetting.h"

#include <algorithm>

#include "ui/bindings/SettingsContainer.h"

void UISetting::Register(int id, const std::wstring& key, SettingsContainer* owner) {
  controlId = id;
  name = key;
  container = owner;
  container->Add(this);
}

HWND UISetting::Dialog() const { return container->DialogHandle(); }

std::wstring UISetting::GetControlText() const {
  // Starts out empty, so a failed read yields an empty text; the extra element holds the
  // terminator.
  wchar_t text[kMaxText + 1] = L"";
  GetDlgItemTextW(Dialog(), controlId, text, kMaxText + 1);
  return text;
}

void UISetting::SetControlText(const std::wstring& text) const { SetDlgItemTextW(Dialog(), controlId, text.c_str()); }

void CheckBoxSetting::ToControl() {
  const bool checked = container->Store().Flags(name);
  SendDlgItemMessageW(Dialog(), controlId, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CheckBoxSetting::FromControl() {
  const LRESULT state = SendDlgItemMessageW(Dialog(), controlId, BM_GETCHECK, 0, 0);
  // An indeterminate box counts as checked.
  container->FromControlStore().SetFlag(name, state != BST_UNCHECKED);
}

void IntBoxSetting::ToControl() {
  // The cast keeps the bits and TRUE has them read as signed, so -5 shows as "-5".
  SetDlgItemInt(Dialog(), controlId, static_cast<UINT>(container->Store().Integers(name)), TRUE);
}

void IntBoxSetting::FromControl() {
  const auto value = static_cast<int32_t>(GetDlgItemInt(Dialog(), controlId, nullptr, TRUE));
  container->FromControlStore().SetInteger(name, value);
}

void BoundedIntBoxSetting::ToControl() {
  const int32_t value = std::clamp(container->Store().Integers(name), lowest, highest);
  SetDlgItemInt(Dialog(), controlId, static_cast<UINT>(value), TRUE);
}

void BoundedIntBoxSetting::FromControl() {
  const auto value = static_cast<int32_t>(GetDlgItemInt(Dialog(), controlId, nullptr, TRUE));
  container->FromControlStore().SetInteger(name, std::clamp(value, lowest, highest));
}

bool SwitchedIntBoxSetting::IsOn() const { return IsDlgButtonChecked(Dialog(), checkBox) != BST_UNCHECKED; }

void SwitchedIntBoxSetting::ToControl() {
  const int32_t value = container->Store().Integers(name);
  // With `highest` 100, a stored 250 shows as 100; a stored 0 or negative value leaves the box's
  // number alone and only clears the check box.
  if (value > 0) SetDlgItemInt(Dialog(), controlId, static_cast<UINT>(std::min(value, highest)), TRUE);
  CheckDlgButton(Dialog(), checkBox, value > 0 ? BST_CHECKED : BST_UNCHECKED);
  // Must follow CheckDlgButton, because it reads the check box back.
  ApplyCheckBox();
}

void SwitchedIntBoxSetting::FromControl() {
  const auto number = static_cast<int32_t>(GetDlgItemInt(Dialog(), controlId, nullptr, TRUE));
  // A typed -3 is stored as 0, which the next ToControl shows as off.
  container->FromControlStore().SetInteger(name, IsOn() ? std::clamp(number, 0, highest) : 0);
}

void SwitchedIntBoxSetting::ApplyCheckBox() const { EnableWindow(GetDlgItem(Dialog(), controlId), IsOn()); }

void TextBoxSetting::ToControl() { SetControlText(container->Store().Strings(name)); }

void TextBoxSetting::FromControl() { container->FromControlStore().SetString(name, GetControlText()); }

void ComboBoxSetting::ToControl() {
  const int32_t stored = container->Store().Integers(name);
  int32_t index = stored;
  if (!values.empty()) {
    const auto found = std::find(values.begin(), values.end(), stored);
    // With values {0, 90, 180}, a stored 90 gives index 1, while 45 gives -1 and so ends up as
    // item 0 below.
    index = found == values.end() ? -1 : static_cast<int32_t>(found - values.begin());
  }
  // The items must already be in the list: with a count of 0 there is nothing to select.
  const auto count = static_cast<int32_t>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  SendMessageW(combo, CB_SETCURSEL, index >= 0 && index < count ? index : 0, 0);
}

void ComboBoxSetting::FromControl() {
  const auto index = static_cast<int32_t>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  const bool listed = index >= 0 && index < static_cast<int32_t>(values.size());
  // With values {0, 90, 180}, index 2 stores 180; without values it stores 2.
  container->FromControlStore().SetInteger(name, values.empty() || !listed ? index : values[index]);
}

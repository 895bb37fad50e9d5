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
  container->FromControlStore().SetFlag(name, state != BST_UNCHECKED);
}

void IntBoxSetting::ToControl() {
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

void TextBoxSetting::ToControl() { SetControlText(container->Store().Strings(name)); }

void TextBoxSetting::FromControl() { container->FromControlStore().SetString(name, GetControlText()); }

void ComboBoxSetting::ToControl() {
  const int32_t index = container->Store().Integers(name);
  const auto count = static_cast<int32_t>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  SendMessageW(combo, CB_SETCURSEL, index >= 0 && index < count ? index : 0, 0);
}

void ComboBoxSetting::FromControl() {
  container->FromControlStore().SetInteger(name, static_cast<int32_t>(SendMessageW(combo, CB_GETCURSEL, 0, 0)));
}

#pragma once
// Setting objects: each moves one store value between the store and one dialog control.
// Text boxes use the store's strings, number boxes and combo boxes its integers, check
// boxes its flags.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class SettingsContainer;

class AUISetting {
 public:
  virtual void ToControl() = 0;    // show the stored value in the control
  virtual void FromControl() = 0;  // put the control's state into the store
  virtual ~AUISetting() = default;
};

class UISetting : public AUISetting {
 public:
  // Longest text taken from a control; longer text is cut.
  static constexpr int kMaxText = 1023;

  // Binds the setting and appends it to the container's list.
  void Register(int controlId, const std::wstring& name, SettingsContainer* container);

  std::wstring GetControlText() const;
  void SetControlText(const std::wstring& text) const;

 protected:
  HWND Dialog() const;

  SettingsContainer* container = nullptr;
  int controlId = 0;
  std::wstring name;
};

class CheckBoxSetting : public UISetting {
 public:
  void ToControl() override;
  void FromControl() override;
};

class IntBoxSetting : public UISetting {
 public:
  void ToControl() override;
  void FromControl() override;  // a text that is no number stores 0
};

// A number box for values within a range: a stored value outside it shows as the nearer
// end, and so is a typed one stored.
class BoundedIntBoxSetting : public UISetting {
 public:
  BoundedIntBoxSetting(int32_t lowest, int32_t highest) : lowest(lowest), highest(highest) {}
  void ToControl() override;
  void FromControl() override;

 private:
  int32_t lowest;
  int32_t highest;
};

// A number that is off at 0: a check box says whether it is on, and the number box
// (`controlId`), usable only while the box is checked, holds the number. Unchecked stores 0
// and leaves the last number in the box.
class SwitchedIntBoxSetting : public UISetting {
 public:
  explicit SwitchedIntBoxSetting(int32_t highest) : highest(highest) {}
  void BindCheckBox(int checkBoxId) { checkBox = checkBoxId; }
  void ToControl() override;
  void FromControl() override;  // a checked box with no number in it stores 0
  // Enables the number box as the check box says; called when the check box changes.
  void ApplyCheckBox() const;

 private:
  bool IsOn() const;

  int32_t highest;
  int checkBox = 0;
};

class TextBoxSetting : public UISetting {
 public:
  void ToControl() override;
  void FromControl() override;
};

// Talks to its combo box by handle, which is known only once the panel's dialog exists.
// It stores the index of the selected item, or, when bound with the items' values, the
// value of the selected item.
class ComboBoxSetting : public UISetting {
 public:
  void Bind(HWND comboBox, std::vector<int32_t> itemValues = {}) {
    combo = comboBox;
    values = std::move(itemValues);
  }
  void ToControl() override;    // an index (or value) outside the list selects item 0
  void FromControl() override;  // -1 when nothing is selected

 private:
  HWND combo = nullptr;
  std::vector<int32_t> values;
};

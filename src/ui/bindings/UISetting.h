#pragma once
// Setting objects: each moves one store value between the store and one dialog control.
// Text boxes use the store's strings, number boxes and combo boxes its integers, check
// boxes its flags.
#include <windows.h>

#include <cstdint>
#include <string>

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

class TextBoxSetting : public UISetting {
 public:
  void ToControl() override;
  void FromControl() override;
};

// Talks to its combo box by handle, which is known only once the panel's dialog exists.
class ComboBoxSetting : public UISetting {
 public:
  void Bind(HWND comboBox) { combo = comboBox; }
  void ToControl() override;    // an index outside the list selects item 0
  void FromControl() override;  // -1 when nothing is selected

 private:
  HWND combo = nullptr;
};

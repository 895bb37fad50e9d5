#pragma once
// The control bar's "Preset:" drop-down with Save as and Delete. Choosing a preset loads
// it into the store and the panels show it; the list shows the preset the panels hold
// (the one chosen last when several do) or "(current settings)" when they hold none, and
// follows every change in the panels without writing the store, which takes the panels'
// values at Convert and at close as before. The "Also write:" list shows the same presets.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "settings/Presets.h"
#include "settings/SettingsStore.h"
#include "ui/AlsoWriteList.h"

class CView;

class CPresetChoice {
 public:
  static constexpr wchar_t kCurrentSettings[] = L"(current settings)";

  CPresetChoice(SettingsStore& store, CAlsoWriteList& alsoWrite);

  // Given by the bar once its dialog exists; opens the presets (the starter presets come
  // at the first start) and shows the one the panels hold.
  void Attach(HWND bar, CView& view);

  // The bar's commands of the list and its buttons; false for the others.
  bool OnCommand(int controlId, int notification);
  // Called for each change the user makes in a panel.
  void OnPanelsChanged();
  // The shown preset into the store as ChosenPreset.
  void SaveState();

 private:
  // Reads the presets again and refills the list and the "Also write:" list.
  void Refill();
  // Selects the preset the panels hold, the chosen one first.
  void ShowMatching();
  // The store with the panels' values.
  SettingsStore PanelValues() const;
  void Choose();
  void SaveAs();
  void Delete();
  // The selected preset's name; "" for "(current settings)".
  std::wstring Selected() const;

  SettingsStore& store_;
  CAlsoWriteList& alsoWrite_;
  PresetStore presets_;
  CView* view = nullptr;
  HWND bar_ = nullptr;
  HWND list = nullptr;
  std::vector<std::wstring> names;  // in list order, after "(current settings)"
  std::map<std::wstring, PresetValues> values;
  std::wstring chosen;  // the shown preset, "" for none
  // Set while the panels are filled from the store: their change notices are not the user's.
  bool filling = false;
};

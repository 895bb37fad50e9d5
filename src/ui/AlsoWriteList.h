#pragma once
// The destination panel's "Also write:" list: the store's presets, each with a check box.
// Convert writes each ticked preset in the same run as the panels' settings. The ticks
// are kept as AlsoWrite; a ticked preset that no longer exists loses its tick.
#include <windows.h>

#include <string>
#include <vector>

#include "settings/SettingsStore.h"

class CAlsoWriteList {
 public:
  explicit CAlsoWriteList(SettingsStore& store) : store_(store) {}

  // Takes the list control; the names come with Show.
  void Attach(HWND list);
  // Lists these preset names, each keeping its tick (at the first call, the ticks the store
  // holds); a name in another case counts as the same, as the registry finds presets so.
  void Show(const std::vector<std::wstring>& names);
  // The ticked names, in list order.
  std::vector<std::wstring> Ticked() const;
  // The ticks into the store as AlsoWrite.
  void SaveState();

 private:
  SettingsStore& store_;
  HWND list_ = nullptr;
  std::vector<std::wstring> names_;  // in list order
  bool shown_ = false;
};

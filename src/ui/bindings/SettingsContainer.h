#pragma once
// The settings of one option panel, moved between the store and the panel's controls
// all at once. The container lists its settings but does not own them: they are
// members of the panel that derives from it.
#include <windows.h>

#include <vector>

#include "settings/SettingsStore.h"

class AUISetting;

class SettingsContainer {
 public:
  explicit SettingsContainer(SettingsStore& store) : store_(store) {}
  virtual ~SettingsContainer() = default;
  SettingsContainer(const SettingsContainer&) = delete;
  SettingsContainer& operator=(const SettingsContainer&) = delete;

  // ToControl / FromControl of every setting, in registration order.
  virtual void AllToControls();
  virtual void AllFromControls();
  // AllFromControls into `other`, the container's store left as it is: what the controls
  // would store.
  void AllFromControlsInto(SettingsStore& other);

  void Add(AUISetting* setting) { settings.push_back(setting); }
  SettingsStore& Store() const { return store_; }
  // Where FromControl writes: the store, or the one AllFromControlsInto was given.
  SettingsStore& FromControlStore() const { return into_ != nullptr ? *into_ : store_; }
  // The panel's dialog; asked each time, so the window may be created after the container.
  virtual HWND DialogHandle() const = 0;

 private:
  std::vector<AUISetting*> settings;
  SettingsStore& store_;
  SettingsStore* into_ = nullptr;
};

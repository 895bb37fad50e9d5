/*
 * Walks the registered settings in order; a pointer set only during AllFromControlsInto diverts
 * their writes to the other store.
 */
#include "ui/bindings/SettingsContainer.h"

#include "ui/bindings/UISetting.h"

void SettingsContainer::AllToControls() {
  for (AUISetting* setting : settings) setting->ToControl();
}

void SettingsContainer::AllFromControls() {
  for (AUISetting* setting : settings) setting->FromControl();
}

void SettingsContainer::AllFromControlsInto(SettingsStore& other) {
  into_ = &other;
  AllFromControls();
  into_ = nullptr;
}

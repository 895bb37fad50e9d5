#pragma once
// "Effects": the colour depth of the results and five effects.
#include "ui/panels/APanel.h"

class CPanelEffects : public APanel {
 public:
  explicit CPanelEffects(SettingsStore& store);

 private:
  void OnInitDialog() override;

  CheckBoxSetting grayScale;
  CheckBoxSetting normalize;
  CheckBoxSetting negative;
  CheckBoxSetting mirror;
  CheckBoxSetting flip;
  ComboBoxSetting bpp;
};

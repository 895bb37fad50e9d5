/*
 * Registers five check boxes at construction and the colour depth box when the dialog initialises,
 * since that one is bound to its window first. Its rows are then added from the engine's colour
 * depth table, row i being entry i.
 */
#include "ui/panels/PanelEffects.h"

#include "engine/EngineTables.h"
#include "settings/StoredSettings.h"
#include "ui/res/resource.h"

CPanelEffects::CPanelEffects(SettingsStore& store) : APanel(store, IDD_PANEL_EFFECTS) {
  grayScale.Register(IDC_GRAYSCALE, keys::GrayScale, this);
  normalize.Register(IDC_NORMALIZE, keys::Normalize, this);
  negative.Register(IDC_NEGATIVE, keys::Negative, this);
  mirror.Register(IDC_MIRROR, keys::Mirror, this);
  flip.Register(IDC_FLIP, keys::Flip, this);
}

void CPanelEffects::OnInitDialog() {
  HWND list = Item(IDC_BPP);
  bpp.Bind(list);
  bpp.Register(IDC_BPP, keys::BPP, this);
  const ColourDepthTable& depths = GetEngineTables().colourDepths;
  for (int32_t i = 0; i < depths.Count(); ++i) {
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(depths.At(i)->text.c_str()));
  }
}

#include "ui/panels/PanelResizing.h"

#include <commctrl.h>

#include "engine/EngineTables.h"
#include "settings/StoredSettings.h"
#include "ui/res/resource.h"

CPanelResizing::CPanelResizing(SettingsStore& store) : APanel(store, IDD_PANEL_RESIZING) {
  width.Register(IDC_WIDTH, keys::Width, this);
  height.Register(IDC_HEIGHT, keys::Height, this);
  percentage.Register(IDC_PERCENTAGE, keys::Percentage, this);
  shrinkOnly.Register(IDC_SHRINK_ONLY, keys::ShrinkOnly, this);
  fastShrink.Register(IDC_FAST_SHRINK, keys::ShrinkOnLoad, this);
}

void CPanelResizing::OnInitDialog() {
  widthSpin = Item(IDC_WIDTH_SPIN);
  heightSpin = Item(IDC_HEIGHT_SPIN);
  percentageSpin = Item(IDC_PERCENTAGE_SPIN);
  for (HWND spin : {widthSpin, heightSpin, percentageSpin}) {
    SendMessageW(spin, UDM_SETRANGE32, kSpinMinimum, kSpinMaximum);
  }
  HWND list = Item(IDC_RESIZE_TYPE);
  resizeType.Bind(list);
  resizeType.Register(IDC_RESIZE_TYPE, keys::ResizeType, this);
  const ResizerTable& resizers = GetEngineTables().resizers;
  for (int32_t i = 0; i < resizers.Count(); ++i) {
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(resizers.At(i)->Name().c_str()));
  }
}

void CPanelResizing::AllToControls() {
  APanel::AllToControls();
  ApplyResizeType();
}

void CPanelResizing::ApplyResizeType() {
  const auto selected = static_cast<int32_t>(SendDlgItemMessageW(Handle(), IDC_RESIZE_TYPE, CB_GETCURSEL, 0, 0));
  const Resizer* resizer = GetEngineTables().resizers.At(selected);
  if (resizer == nullptr) return;
  const auto enable = [this](int box, HWND spin, bool used) {
    EnableWindow(Item(box), used);
    EnableWindow(spin, used);
  };
  enable(IDC_WIDTH, widthSpin, resizer->UsesWidth());
  enable(IDC_HEIGHT, heightSpin, resizer->UsesHeight());
  enable(IDC_PERCENTAGE, percentageSpin, resizer->UsesPercentage());
}

void CPanelResizing::OnCommand(int controlId, int notification) {
  if (controlId == IDC_RESIZE_TYPE && notification == CBN_SELCHANGE) ApplyResizeType();
}

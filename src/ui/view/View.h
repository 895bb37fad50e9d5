#pragma once
// The panel view above the control bar: the five option panels in their collapsible
// strips, created and filled from the store, with their folded states remembered as
// Panel0 to Panel4.
#include <string>

#include "settings/SettingsStore.h"
#include "ui/panels/PanelDestination.h"
#include "ui/panels/PanelEffects.h"
#include "ui/panels/PanelRenaming.h"
#include "ui/panels/PanelResizing.h"
#include "ui/panels/PanelSource.h"
#include "ui/view/CollapsiblePanel.h"

class CView : public CCollapsiblePanelImpl {
 public:
  static constexpr int kPanelCount = 5;

  CView(SettingsStore& store, const std::wstring& commandLine);

  bool Create(HWND parent);

  // Panel states and every panel's controls into the store.
  void SaveState();

  CPanelSource& Source() { return source; }
  CPanelDestination& Destination() { return destination; }
  CPanelRenaming& Renaming() { return renaming; }
  CPanelResizing& Resizing() { return resizing; }
  CPanelEffects& Effects() { return effects; }
  // The panels in display order.
  APanel* Panels(int index);

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool OnCreate();

  SettingsStore& store_;
  std::wstring commandLine_;
  CPanelSource source;
  CPanelDestination destination;
  CPanelRenaming renaming;
  CPanelResizing resizing;
  CPanelEffects effects;
};

#pragma once
// The panel view above the control bar: the five option panels in their collapsible
// strips, created and filled from the store, with their folded states remembered as
// Panel0 to Panel4.
#include <functional>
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
  // Every panel's controls into the store, and from it.
  void PanelsToStore();
  void PanelsFromStore();
  // Every panel's controls into `snapshot`, the store left as it is.
  void PanelsInto(SettingsStore& snapshot);
  // Told of every change the user makes in a panel.
  void SetChangeListener(const std::function<void()>& listener);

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

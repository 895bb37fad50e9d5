/*
 * Builds the five option panels inside the collapsible view and moves their contents between
 * controls and settings. WM_CREATE leads to OnCreate, which creates the panels, fills them from
 * the store and hands them to the base class, where the other messages go too. One index names a
 * panel in Panels, in the base class and in its stored flag, so the AddPanel calls must keep the
 * order of Panels.
 */
#include "ui/view/View.h"

#include "settings/StoredSettings.h"

CView::CView(SettingsStore& store, const std::wstring& commandLine)
    : store_(store),
      commandLine_(commandLine),
      source(store),
      destination(store),
      renaming(store),
      resizing(store),
      effects(store) {}

bool CView::Create(HWND parent) {
  if (!RegisterViewClass()) return false;
  return CreateBound(WS_EX_CLIENTEDGE, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                     0, 0, 0, 0, parent, nullptr) != nullptr;
}

APanel* CView::Panels(int index) {
  APanel* const inOrder[kPanelCount] = {&source, &destination, &renaming, &resizing, &effects};
  return inOrder[index];
}

bool CView::OnCreate() {
  InitialiseCollapsible();
  for (int i = 0; i < kPanelCount; ++i) {
    if (!Panels(i)->Create(Handle())) return false;
  }
  PanelsFromStore();
  LoadButtonIcons();

  AddPanel(source.Handle(), L"Source Folder");
  if (!commandLine_.empty()) source.ShowSourceFolder(commandLine_);
  AddPanel(destination.Handle(), L"Destination Folder");
  // A set flag means folded, hence the negation; SaveState negates it back. Nothing is animated
  // while the window is being created.
  for (int i = 0; i < 2; ++i) ExpandPanel(i, !store_.Flags(keys::Panel(i)), false);

  AddPanel(renaming.Handle(), L"Renaming");
  AddPanel(resizing.Handle(), L"Resize Options");
  AddPanel(effects.Handle(), L"Effects");
  for (int i = 2; i < kPanelCount; ++i) ExpandPanel(i, !store_.Flags(keys::Panel(i)), false);
  return true;
}

void CView::SaveState() {
  for (int i = 0; i < kPanelCount; ++i) store_.SetFlag(keys::Panel(i), !IsPanelExpanded(i));
  PanelsToStore();
}

void CView::PanelsToStore() {
  for (int i = 0; i < kPanelCount; ++i) Panels(i)->AllFromControls();
}

void CView::PanelsInto(SettingsStore& snapshot) {
  for (int i = 0; i < kPanelCount; ++i) Panels(i)->AllFromControlsInto(snapshot);
}

void CView::PanelsFromStore() {
  for (int i = 0; i < kPanelCount; ++i) Panels(i)->AllToControls();
}

void CView::SetChangeListener(const std::function<void()>& listener) {
  for (int i = 0; i < kPanelCount; ++i) Panels(i)->SetChangeListener(listener);
}

LRESULT CView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // With -1 the system destroys the half-made window and its creation yields null, so Create
  // answers false.
  if (message == WM_CREATE) return OnCreate() ? 0 : -1;
  return CCollapsiblePanelImpl::HandleMessage(message, wParam, lParam);
}

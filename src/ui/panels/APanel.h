#pragma once
// The common base of the five option panels: a child dialog from a template whose
// controls are bound to store values (SettingsContainer), painted on the panels' light
// background and repainted in one piece when the view resizes it.
#include <functional>
#include <string>

#include "ui/bindings/SettingsContainer.h"
#include "ui/bindings/UISetting.h"
#include "ui/window/Dialog.h"
#include "ui/window/GdiHandles.h"

class APanel : public ui::Dialog, public SettingsContainer {
 public:
  static constexpr COLORREF kBackground = RGB(240, 241, 245);

  APanel(SettingsStore& store, int templateId) : SettingsContainer(store), templateId_(templateId) {}

  bool Create(HWND parent) { return CreateModeless(parent, templateId_) != nullptr; }
  HWND DialogHandle() const override { return Handle(); }

  // Called after each change of a control's value: a typed text, a clicked box, a chosen
  // list entry.
  void SetChangeListener(std::function<void()> listener) { onChange_ = std::move(listener); }

 protected:
  // The text setting's box, with every "/" turned into "\".
  std::wstring GetFolderText(const UISetting& setting) const;
  // Lets the user choose a folder for the box; a chosen folder reaches the store at once.
  void PickFolder(UISetting& setting);
  // Opens the box's folder in the file manager; nothing is reported when it cannot.
  void ExploreFolder(const UISetting& setting) const;

  virtual void OnInitDialog() {}
  virtual void OnCommand(int /*controlId*/, int /*notification*/) {}
  // Paints an owner-drawn control.
  virtual void OnDrawItem(const DRAWITEMSTRUCT& /*item*/) {}

  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int templateId_;
  ui::UniqueBrush background_;
  std::function<void()> onChange_;
};

#pragma once
// A push button of a dialog that drops a menu. CButtonMenu takes the button over and
// gives it an arrow caption; CButtonMenuCustom adds a menu of plain text items whose
// command identifiers are their positions.
#include <windows.h>

#include <string>
#include <vector>

#include "ui/window/GdiHandles.h"

class CButtonMenu {
 public:
  CButtonMenu() = default;
  virtual ~CButtonMenu();
  CButtonMenu(const CButtonMenu&) = delete;
  CButtonMenu& operator=(const CButtonMenu&) = delete;

  HWND Button() const { return button_; }

 protected:
  // Routes the button's messages through ProcessWindowMessage and shows the arrow:
  // "4" in Marlett (a right-pointing triangle); where Marlett is missing, a triangle
  // character in the button's own font, or ">" when that font has none.
  bool Attach(HWND button);

  // True when the message was handled; `result` is then its answer.
  virtual bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

 private:
  static LRESULT CALLBACK ButtonProcedure(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR subclassId, DWORD_PTR self);

  HWND button_ = nullptr;
  ui::UniqueFont arrowFont;
};

class CButtonMenuCustom : public CButtonMenu {
 public:
  // Pops the menu up with its top-left corner at the top-right corner of `screenRect`
  // and returns when it closes; the chosen item arrives at the button as a command.
  virtual void ShowMenu(const RECT& screenRect);

  // The button's click, handed over by its dialog: shows the menu beside the button,
  // which looks pressed until the menu closes.
  void OnClicked();

 protected:
  // Builds the menu from itemTexts.
  bool BuildMenu();

  std::vector<std::wstring> itemTexts;
  ui::UniqueMenu menu;
};

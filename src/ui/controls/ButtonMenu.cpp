/*
 * Subclasses a dialog button, gives it an arrow caption and pops up a menu beside it. The button
 * itself owns the menu, so a chosen item comes back as WM_COMMAND through ButtonProcedure to
 * ProcessWindowMessage, where a derived class can act on it. Attach has to come before OnClicked,
 * and so does BuildMenu.
 */
#include "ui/controls/ButtonMenu.h"

#include <commctrl.h>

namespace {
constexpr UINT_PTR kSubclassId = 1;
constexpr wchar_t kTriangle = L'\x25BA';  // BLACK RIGHT-POINTING POINTER

// True when text in `font` comes out in `face` itself rather than a substitute.
bool DrawnIn(HFONT font, const wchar_t* face) {
  HDC screen = GetDC(nullptr);
  // Creating a font succeeds even when its face is missing; the substitute shows only once the
  // font is selected into a device context.
  const HGDIOBJ previous = SelectObject(screen, font);
  wchar_t actual[LF_FACESIZE] = L"";
  GetTextFaceW(screen, LF_FACESIZE, actual);
  SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);
  return lstrcmpiW(actual, face) == 0;
}

bool HasGlyph(HFONT font, wchar_t character) {
  HDC screen = GetDC(nullptr);
  const HGDIOBJ previous = SelectObject(screen, font);
  // 0xFFFF is also the mark written for a missing glyph, so the start value already means "not
  // found".
  WORD glyph = 0xFFFF;
  const bool found = GetGlyphIndicesW(screen, &character, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 &&
                     glyph != 0xFFFF;
  SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);
  return found;
}
}  // namespace

CButtonMenu::~CButtonMenu() {
  // The subclass holds a bare pointer to this object, which later messages would otherwise still
  // use.
  if (button_ != nullptr) RemoveWindowSubclass(button_, ButtonProcedure, kSubclassId);
}

bool CButtonMenu::Attach(HWND button) {
  if (!SetWindowSubclass(button, ButtonProcedure, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) return false;
  button_ = button;
  const LONG style = GetWindowLongW(button, GWL_STYLE);
  // With BS_ICON set the button would not draw its text, and the arrow is text.
  if ((style & BS_ICON) != 0) SetWindowLongW(button, GWL_STYLE, style & ~BS_ICON);

  if (!arrowFont) {
    LOGFONTW font{};
    HDC screen = GetDC(nullptr);
    // Turns 10 points into pixels, 13 at 96 DPI; the minus sign asks for character height instead
    // of cell height.
    font.lfHeight = -MulDiv(10, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(font.lfFaceName, L"Marlett", LF_FACESIZE);
    arrowFont.reset(CreateFontIndirectW(&font));
    // A system without Marlett would show a plain "4" in some other font.
    if (arrowFont && !DrawnIn(arrowFont.get(), L"Marlett")) arrowFont.reset();
  }
  if (arrowFont) {
    // The button does not take ownership of the font, so the member has to keep it alive.
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(arrowFont.get()), TRUE);
    SetWindowTextW(button, L"4");  // a right-pointing triangle in Marlett
    return true;
  }
  const auto ownFont = reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0));
  const wchar_t triangle[] = {kTriangle, L'\0'};
  SetWindowTextW(button, ownFont != nullptr && HasGlyph(ownFont, kTriangle) ? triangle : L">");
  return true;
}

bool CButtonMenu::ProcessWindowMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

LRESULT CALLBACK CButtonMenu::ButtonProcedure(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                              UINT_PTR, DWORD_PTR self) {
  LRESULT result = 0;
  if (reinterpret_cast<CButtonMenu*>(self)->ProcessWindowMessage(message, wParam, lParam, result)) return result;
  return DefSubclassProc(button, message, wParam, lParam);
}

bool CButtonMenuCustom::BuildMenu() {
  menu.reset(CreatePopupMenu());
  if (!menu) return false;
  // Identifiers start at 0, so the first item's command is 0.
  for (size_t i = 0; i < itemTexts.size(); ++i) AppendMenuW(menu.get(), MF_STRING, i, itemTexts[i].c_str());
  return true;
}

void CButtonMenuCustom::ShowMenu(const RECT& screenRect) {
  // Without TPM_RETURNCMD the choice is not returned here but sent to the button as WM_COMMAND.
  TrackPopupMenu(menu.get(), TPM_RIGHTBUTTON, screenRect.right, screenRect.top, 0, Button(), nullptr);
}

void CButtonMenuCustom::OnClicked() {
  // The pressed look while the menu is open.
  SendMessageW(Button(), BM_SETSTATE, TRUE, 0);
  RECT screenRect{};
  GetWindowRect(Button(), &screenRect);
  ShowMenu(screenRect);
  SendMessageW(Button(), BM_SETSTATE, FALSE, 0);
}

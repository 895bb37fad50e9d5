#pragma once
// The system's colour dialog, opened at a colour; the custom colours the user mixes stay
// offered for as long as the program runs.
#include <windows.h>

namespace ui {

// True when the user confirmed a colour, which is then in `colour`.
bool PickColour(HWND owner, COLORREF& colour);

}  // namespace ui

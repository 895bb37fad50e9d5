/*
 * Asks Windows for the work area, with the fixed size also serving when that call fails.
 */
#include "platform/WorkArea.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {

ScreenRect DesktopWorkArea() {
#ifdef _WIN32
  RECT area{};
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return {area.left, area.top, area.right, area.bottom};
#endif
  return {0, 0, 1920, 1080};
}

}  // namespace platform

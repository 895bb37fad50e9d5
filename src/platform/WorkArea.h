#pragma once

namespace platform {

struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The desktop's work area: the primary screen without the task bar. Without a window
// system (POSIX builds) a 1920x1080 screen is assumed.
ScreenRect DesktopWorkArea();

}  // namespace platform

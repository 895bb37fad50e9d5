#pragma once
// Files dropped from the file manager onto a window: each dropped item's full path goes,
// in the drop's order, to the mixing class's TakeDroppedPath(path).
#include <windows.h>
#include <shellapi.h>

#include <string>

template <class T>
class CDropFilesHandler {
 protected:
  // Handles WM_DROPFILES; false when the drop lies outside the client area and is left
  // to the window's default handling.
  bool OnDropFiles(HWND window, HDROP drop) {
    POINT point{};
    DragQueryPoint(drop, &point);
    RECT client{};
    GetClientRect(window, &client);
    if (!PtInRect(&client, point)) {
      count = 0;
      return false;
    }
    count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      wchar_t path[MAX_PATH] = L"";
      if (DragQueryFileW(drop, i, path, MAX_PATH) > 0) static_cast<T*>(this)->TakeDroppedPath(path);
    }
    count = 0;
    DragFinish(drop);
    return true;
  }

  UINT count = 0;
};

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
  // to the window's default handling. The drop is released either way: nothing else does.
  bool OnDropFiles(HWND window, HDROP drop) {
    const ReleasedDrop release{drop};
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
      // Paths of any length: a deep folder is as good a source as any.
      const UINT length = DragQueryFileW(drop, i, nullptr, 0);
      if (length == 0) continue;
      std::wstring path(length + 1, L'\0');
      if (DragQueryFileW(drop, i, path.data(), length + 1) != length) continue;
      path.resize(length);
      static_cast<T*>(this)->TakeDroppedPath(path);
    }
    count = 0;
    return true;
  }

  UINT count = 0;

 private:
  struct ReleasedDrop {
    HDROP drop;
    ~ReleasedDrop() { DragFinish(drop); }
  };
};

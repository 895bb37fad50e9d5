/*
 * Turns what the shell hands a command into plain path strings, through three independent
 * functions: one reads a CF_HDROP file list, one a shell item array, one a folder's item ID list.
 * Each clears its output first, and a false result leaves it empty, so a caller gets the whole
 * selection or nothing.
 */
#include "ContextMenu/SelectionPaths.h"

#include <shellapi.h>
#include <shlobj.h>

#include <new>

namespace dovrelle {

bool PathsOfDataObject(IDataObject* dataObject, std::vector<std::wstring>& paths) {
  paths.clear();
  if (dataObject == nullptr) return false;
  FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium = {};
  if (FAILED(dataObject->GetData(&format, &medium))) return false;
  bool complete = false;
  try {
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal != nullptr) {
      const auto drop = static_cast<HDROP>(medium.hGlobal);
      // Index 0xFFFFFFFF asks for the number of files instead of a name.
      const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      complete = count > 0;
      for (UINT i = 0; complete && i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        // DragQueryFileW reports the length without the terminator but writes one, so a path of 10
        // characters needs a buffer of 11; substr drops the extra one again.
        std::wstring text(length + 1, L'\0');
        complete = length > 0 && length < kLongestPath && DragQueryFileW(drop, i, text.data(), length + 1) == length;
        if (complete) paths.push_back(text.substr(0, length));
      }
    }
  } catch (const std::bad_alloc&) {
    complete = false;
  }
  ReleaseStgMedium(&medium);
  if (!complete) paths.clear();
  return complete;
}

bool PathsOfItems(IShellItemArray* items, std::vector<std::wstring>& paths) {
  paths.clear();
  DWORD count = 0;
  if (items == nullptr || FAILED(items->GetCount(&count)) || count == 0) return false;
  for (DWORD i = 0; i < count; ++i) {
    IShellItem* item = nullptr;
    if (FAILED(items->GetItemAt(i, &item))) {
      paths.clear();
      return false;
    }
    wchar_t* path = nullptr;
    const HRESULT named = item->GetDisplayName(SIGDN_FILESYSPATH, &path);
    item->Release();
    if (FAILED(named)) {
      paths.clear();
      return false;
    }
    try {
      paths.emplace_back(path);
    } catch (const std::bad_alloc&) {
      // The shell allocated the name, so it must be freed on this way out too.
      CoTaskMemFree(path);
      paths.clear();
      return false;
    }
    CoTaskMemFree(path);
  }
  return true;
}

bool PathOfFolder(PCIDLIST_ABSOLUTE folder, std::wstring& path) {
  path.clear();
  if (folder == nullptr) return false;
  std::wstring text(kLongestPath, L'\0');
  if (!SHGetPathFromIDListEx(folder, text.data(), kLongestPath, GPFIDL_DEFAULT)) return false;
  // Assigning from c_str() stops at the terminator, so the rest of the buffer's zeros stay out of
  // the path.
  path = text.c_str();
  return true;
}

}  // namespace dovrelle

#pragma once
#include <windows.h>
#include <shobjidl.h>

#include <string>
#include <vector>

// The file-system paths of what Explorer hands a command: the file list of a data object
// (the classic menu) or a shell item array (Windows 11's menu).
namespace dovrelle {

// The longest path Windows hands out, in characters with the terminator.
inline constexpr UINT kLongestPath = 32768;

// Every path of the data object's file list (CF_HDROP); false when it has none, or an
// entry is empty or longer than Windows allows. The medium is always released.
bool PathsOfDataObject(IDataObject* dataObject, std::vector<std::wstring>& paths);

// The file-system path of every item; false (and no paths) when the array is missing or
// empty, or an item has no file-system path ("This PC", a phone).
bool PathsOfItems(IShellItemArray* items, std::vector<std::wstring>& paths);

// The file-system folder of a folder window's background; false when it has none.
bool PathOfFolder(PCIDLIST_ABSOLUTE folder, std::wstring& path);

}  // namespace dovrelle

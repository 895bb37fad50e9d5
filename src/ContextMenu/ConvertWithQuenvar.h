#pragma once
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "ContextMenu/ComObject.h"

namespace dovrelle {

// The classic menu's "Convert with Quenvar" submenu: one item per saved preset (sorted,
// at most kMostPresetsListed), then "More...". Picking a preset starts the program to
// convert the selection itself (every selected file and folder, or the folder whose
// background was clicked) with that preset; "More..." opens the program's window on the
// first selected item. The presets are read when the menu is built.
class ConvertWithQuenvar final : public ComObject<IShellExtInit, IContextMenu> {
 public:
  // Not aggregatable: any outer object is refused.
  static HRESULT Create(IUnknown* outer, REFIID interfaceId, void** result);

  STDMETHODIMP Initialize(PCIDLIST_ABSOLUTE folder, IDataObject* dataObject, HKEY programKey) override;

  STDMETHODIMP QueryContextMenu(HMENU menu, UINT index, UINT firstCommandId, UINT lastCommandId, UINT flags) override;
  STDMETHODIMP InvokeCommand(CMINVOKECOMMANDINFO* invocation) override;
  STDMETHODIMP GetCommandString(UINT_PTR commandOffset, UINT kind, UINT* reserved, CHAR* buffer, UINT size) override;

 private:
  friend class ComObject<IShellExtInit, IContextMenu>;
  ConvertWithQuenvar() = default;
  ~ConvertWithQuenvar() override = default;

  std::vector<std::wstring> selection;  // the files and folders the menu is about
  std::vector<std::wstring> presets;    // as listed by the last menu built, by command offset
};

}  // namespace dovrelle

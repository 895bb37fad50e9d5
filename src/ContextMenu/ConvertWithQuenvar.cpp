/*
 * Adds a submenu of presets to a classic context menu and starts the program for the item picked.
 * Initialize stores the selected paths, QueryContextMenu reads the presets and builds the items,
 * and InvokeCommand acts on both lists. Command offsets tie the steps together: an offset below
 * presets.size() is an index into presets, and presets.size() itself means "More...".
 */
#include "ContextMenu/ConvertWithQuenvar.h"

#include <new>

#include "ContextMenu/BoundedCopy.h"
#include "ContextMenu/PresetNames.h"
#include "ContextMenu/ProgramStart.h"
#include "ContextMenu/SelectionPaths.h"

namespace dovrelle {
namespace {

constexpr wchar_t kSubmenuText[] = L"Convert with Quenvar";
constexpr wchar_t kMoreText[] = L"More...";
constexpr wchar_t kMoreHelpText[] = L"Opens Quenvar to choose how to convert";

}  // namespace

HRESULT ConvertWithQuenvar::Create(IUnknown* outer, REFIID interfaceId, void** result) {
  if (result != nullptr) *result = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  return CreateAs<ConvertWithQuenvar>(interfaceId, result);
}

STDMETHODIMP ConvertWithQuenvar::Initialize(PCIDLIST_ABSOLUTE folder, IDataObject* dataObject, HKEY) {
  selection.clear();  // nothing of an earlier selection survives a refused one
  try {
    // A data object takes precedence; the folder is used only when there is none.
    if (dataObject != nullptr) return PathsOfDataObject(dataObject, selection) ? S_OK : E_INVALIDARG;
    std::wstring path;
    if (!PathOfFolder(folder, path)) return E_INVALIDARG;
    selection.push_back(std::move(path));
    return S_OK;
  } catch (const std::bad_alloc&) {
    // Drops paths collected before memory ran out.
    selection.clear();
    return E_OUTOFMEMORY;
  }
}

STDMETHODIMP ConvertWithQuenvar::QueryContextMenu(HMENU menu, UINT index, UINT firstCommandId, UINT lastCommandId,
                                                  UINT flags) {
  // S_OK carries a count of zero, which tells the shell that no items were added.
  if ((flags & CMF_DEFAULTONLY) != 0 || selection.empty()) return S_OK;
  try {
    presets = ReadPresetNames();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // The stored list itself is cut, because later calls use its size as the offset of "More...".
  if (presets.size() > kMostPresetsListed) presets.resize(kMostPresetsListed);
  // Every preset and "More..." take one command id each.
  const UINT commands = static_cast<UINT>(presets.size()) + 1;
  // The order test comes first because the unsigned subtraction would wrap. Ids 100 to 104 give
  // five places: enough for four presets and "More...", too few for five presets.
  if (lastCommandId < firstCommandId || lastCommandId - firstCommandId + 1 < commands) return E_INVALIDARG;

  HMENU submenu = CreatePopupMenu();
  if (submenu == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  bool built = true;
  for (UINT offset = 0; built && offset < presets.size(); ++offset)
    built = AppendMenuW(submenu, MF_STRING, firstCommandId + offset, presets[offset].c_str()) != FALSE;
  // The separator uses no command id, so the offsets stay contiguous.
  if (built && !presets.empty()) built = AppendMenuW(submenu, MF_SEPARATOR, 0, nullptr) != FALSE;
  if (built) built = AppendMenuW(submenu, MF_STRING, firstCommandId + commands - 1, kMoreText) != FALSE;

  MENUITEMINFOW item = {};
  item.cbSize = sizeof(item);
  item.fMask = MIIM_SUBMENU | MIIM_STRING;
  item.hSubMenu = submenu;
  item.dwTypeData = const_cast<wchar_t*>(kSubmenuText);
  if (built) built = InsertMenuItemW(menu, index, TRUE, &item) != FALSE;
  if (!built) {
    // Read before DestroyMenu, which could replace the error code.
    const DWORD error = GetLastError();
    DestroyMenu(submenu);  // the menu owns it only once it is inserted
    return HRESULT_FROM_WIN32(error);
  }
  // The shell expects the highest offset used plus one in the code field: three presets and
  // "More..." use offsets 0 to 3 and return 4.
  return MAKE_HRESULT(SEVERITY_SUCCESS, FACILITY_NULL, commands);
}

STDMETHODIMP ConvertWithQuenvar::GetCommandString(UINT_PTR commandOffset, UINT kind, UINT*, CHAR* buffer, UINT size) {
  if (commandOffset > presets.size()) return E_INVALIDARG;
  switch (kind) {
    case GCS_HELPTEXTW: {
      if (commandOffset == presets.size()) return CopyBounded(kMoreHelpText, reinterpret_cast<wchar_t*>(buffer), size);
      try {
        const std::wstring text = L"Converts the selection with the preset " + presets[commandOffset];
        return CopyBounded(text.c_str(), reinterpret_cast<wchar_t*>(buffer), size);
      } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
      }
    }
    case GCS_VALIDATEA:
    case GCS_VALIDATEW:
      return S_OK;
    default:
      return E_NOTIMPL;  // no verbs: the commands are picked from the menu only
  }
}

STDMETHODIMP ConvertWithQuenvar::InvokeCommand(CMINVOKECOMMANDINFO* invocation) {
  // lpVerb holds either a string pointer or an offset in its low word; string verbs are refused.
  if (invocation == nullptr || !IS_INTRESOURCE(invocation->lpVerb)) return E_INVALIDARG;
  const UINT offset = LOWORD(reinterpret_cast<UINT_PTR>(invocation->lpVerb));
  if (offset > presets.size() || selection.empty()) return E_INVALIDARG;
  try {
    // "More..." passes on just the first path, whereas a preset gets the whole selection.
    if (offset == presets.size()) return StartQuenvar(selection.front());
    return StartPresetConversion(presets[offset], selection);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace dovrelle

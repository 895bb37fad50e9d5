#include "ContextMenu/OpenQuenvar.h"

#include <new>
#include <string>
#include <vector>

#include "ContextMenu/BoundedCopy.h"
#include "ContextMenu/Module.h"
#include "ContextMenu/ProgramStart.h"
#include "ContextMenu/SelectionPaths.h"
#include "ContextMenu/Resource.h"

namespace dovrelle {
namespace {

constexpr wchar_t kMenuText[] = L"Open Quenvar Here...";
constexpr char kHelpText[] = "Open Quenvar Here...";
constexpr wchar_t kWideHelpText[] = L"Open Quenvar Here...";
constexpr char kVerb[] = "OpenQuenvar";
constexpr wchar_t kWideVerb[] = L"OpenQuenvar";

}  // namespace

HRESULT OpenQuenvar::Create(IUnknown* outer, REFIID interfaceId, void** result) {
  if (result == nullptr) return E_POINTER;
  *result = nullptr;
  // An outer object must hold the inner IUnknown; any other interface would hand it our
  // delegating methods and lose the object.
  if (outer != nullptr && !IsEqualIID(interfaceId, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  auto* object = new (std::nothrow) OpenQuenvar(outer);
  if (object == nullptr) return E_OUTOFMEMORY;
  const HRESULT answer = object->own.QueryInterface(interfaceId, result);
  object->own.Release();  // drops the creation reference; gone again when the query failed
  return answer;
}

OpenQuenvar::OpenQuenvar(IUnknown* outer)
    : own(*this),
      controlling(outer != nullptr ? outer : &own),
      menuBitmap(LoadBitmapW(module::Instance(), MAKEINTRESOURCEW(IDB_MENU_BITMAP))) {
  module::Lock();
}

OpenQuenvar::~OpenQuenvar() {
  if (menuBitmap != nullptr) DeleteObject(menuBitmap);
  module::Unlock();
}

STDMETHODIMP OpenQuenvar::OwnUnknown::QueryInterface(REFIID interfaceId, void** result) {
  if (result == nullptr) return E_POINTER;
  if (IsEqualIID(interfaceId, IID_IUnknown)) {
    *result = static_cast<IUnknown*>(this);
  } else if (IsEqualIID(interfaceId, IID_IShellExtInit)) {
    *result = static_cast<IShellExtInit*>(&owner);
  } else if (IsEqualIID(interfaceId, IID_IContextMenu)) {
    *result = static_cast<IContextMenu*>(&owner);
  } else {
    *result = nullptr;
    return E_NOINTERFACE;
  }
  static_cast<IUnknown*>(*result)->AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) OpenQuenvar::OwnUnknown::AddRef() { return InterlockedIncrement(&references); }

STDMETHODIMP_(ULONG) OpenQuenvar::OwnUnknown::Release() {
  const LONG left = InterlockedDecrement(&references);
  if (left == 0) delete &owner;
  return left;
}

STDMETHODIMP OpenQuenvar::QueryInterface(REFIID interfaceId, void** result) {
  return controlling->QueryInterface(interfaceId, result);
}

STDMETHODIMP_(ULONG) OpenQuenvar::AddRef() { return controlling->AddRef(); }

STDMETHODIMP_(ULONG) OpenQuenvar::Release() { return controlling->Release(); }

STDMETHODIMP OpenQuenvar::Initialize(PCIDLIST_ABSOLUTE folder, IDataObject* dataObject, HKEY) {
  path.clear();  // nothing of an earlier selection survives a refused one
  try {
    // The one selected file or folder; anything else (no list, no entry, several
    // entries, a path longer than Windows allows) refuses the menu item. Without a
    // selection: the background of a folder window, which must be a file-system folder
    // for the program to open it.
    if (dataObject != nullptr) {
      std::vector<std::wstring> paths;
      if (!PathsOfDataObject(dataObject, paths) || paths.size() != 1) return E_INVALIDARG;
      path = paths.front();
      return S_OK;
    }
    return PathOfFolder(folder, path) ? S_OK : E_INVALIDARG;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

STDMETHODIMP OpenQuenvar::QueryContextMenu(HMENU menu, UINT index, UINT firstCommandId, UINT, UINT flags) {
  if ((flags & CMF_DEFAULTONLY) != 0) return S_OK;
  if (!InsertMenuW(menu, index, MF_BYPOSITION | MF_STRING, firstCommandId, kMenuText))
    return HRESULT_FROM_WIN32(GetLastError());
  if (menuBitmap != nullptr) SetMenuItemBitmaps(menu, index, MF_BYPOSITION, menuBitmap, nullptr);
  return MAKE_HRESULT(SEVERITY_SUCCESS, FACILITY_NULL, 1);  // one command id used
}

STDMETHODIMP OpenQuenvar::GetCommandString(UINT_PTR commandOffset, UINT kind, UINT*, CHAR* buffer, UINT size) {
  if (commandOffset != 0) return E_INVALIDARG;
  switch (kind) {
    case GCS_VERBA:
      return CopyBounded(kVerb, buffer, size);
    case GCS_HELPTEXTA:
      return CopyBounded(kHelpText, buffer, size);
    case GCS_VERBW:
      return CopyBounded(kWideVerb, reinterpret_cast<wchar_t*>(buffer), size);
    case GCS_HELPTEXTW:
      return CopyBounded(kWideHelpText, reinterpret_cast<wchar_t*>(buffer), size);
    default:
      return S_OK;  // the validate kinds: the one item always exists
  }
}

STDMETHODIMP OpenQuenvar::InvokeCommand(CMINVOKECOMMANDINFO* invocation) {
  // The item answers to its command offset only; a verb given as text is refused.
  if (invocation == nullptr || !IS_INTRESOURCE(invocation->lpVerb)) return E_INVALIDARG;
  try {
    return StartQuenvar(path);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace dovrelle

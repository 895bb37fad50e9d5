/*
 * Maps a class id to its factory and forwards object creation to the function that factory was
 * built with. DllGetClassObject asks For for the factory, then queries it for an interface, and
 * the caller goes on to CreateInstance. The factories are static objects, so their reference
 * counts never control their lifetime.
 */
#include "ContextMenu/ClassFactory.h"

#include "ContextMenu/ClassId.h"
#include "ContextMenu/ConvertWithQuenvar.h"
#include "ContextMenu/ExplorerCommands.h"
#include "ContextMenu/Module.h"
#include "ContextMenu/OpenQuenvar.h"

namespace dovrelle {

ClassFactory* ClassFactory::For(REFCLSID classId) {
  static ClassFactory openQuenvar(&OpenQuenvar::Create);
  static ClassFactory convertWithQuenvar(&ConvertWithQuenvar::Create);
  static ClassFactory convertCommand(&ConvertCommand::Create);
  static ClassFactory openCommand(&OpenCommand::Create);
  if (IsEqualCLSID(classId, kOpenQuenvarClassId)) return &openQuenvar;
  if (IsEqualCLSID(classId, kConvertWithQuenvarClassId)) return &convertWithQuenvar;
  if (IsEqualCLSID(classId, kConvertCommandClassId)) return &convertCommand;
  if (IsEqualCLSID(classId, kOpenCommandClassId)) return &openCommand;
  return nullptr;
}

STDMETHODIMP ClassFactory::QueryInterface(REFIID interfaceId, void** result) {
  if (result == nullptr) return E_POINTER;
  if (!IsEqualIID(interfaceId, IID_IUnknown) && !IsEqualIID(interfaceId, IID_IClassFactory)) {
    *result = nullptr;
    return E_NOINTERFACE;
  }
  *result = static_cast<IClassFactory*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) ClassFactory::AddRef() { return InterlockedIncrement(&references); }

// Reaching zero would delete nothing: the count only supplies the return value.
STDMETHODIMP_(ULONG) ClassFactory::Release() { return InterlockedDecrement(&references); }

STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID interfaceId, void** result) {
  // Refusing aggregation and checking the result pointer are left to the class's own Create.
  return create(outer, interfaceId, result);
}

STDMETHODIMP ClassFactory::LockServer(BOOL lock) {
  // Each lock needs a matching unlock, or the library stays loaded.
  if (lock)
    module::Lock();
  else
    module::Unlock();
  return S_OK;
}

}  // namespace dovrelle

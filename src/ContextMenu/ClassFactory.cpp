/*
 * Serves class-object requests from one static factory, passing creation on to OpenQuenvar and
 * LockServer calls to the module's lock count. The factory's own reference count deletes nothing
 * at zero.
 */
#include "ContextMenu/ClassFactory.h"

#include "ContextMenu/Module.h"
#include "ContextMenu/OpenQuenvar.h"

namespace dovrelle {

ClassFactory& ClassFactory::Instance() {
  static ClassFactory factory;
  return factory;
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

STDMETHODIMP_(ULONG) ClassFactory::Release() { return InterlockedDecrement(&references); }

STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID interfaceId, void** result) {
  // Create applies the aggregation rule and clears the result, so both arguments pass through
  // unchecked.
  return OpenQuenvar::Create(outer, interfaceId, result);
}

STDMETHODIMP ClassFactory::LockServer(BOOL lock) {
  // Each TRUE needs a matching FALSE, or the module stays locked.
  if (lock)
    module::Lock();
  else
    module::Unlock();
  return S_OK;
}

}  // namespace dovrelle

#pragma once
#include <windows.h>
#include <objbase.h>

#include <new>
#include <utility>

#include "ContextMenu/Module.h"

namespace dovrelle {

// Reference counting, QueryInterface and the module lock for the library's objects that
// cannot be aggregated: the object answers IUnknown and each of `Interfaces`, counts its
// references from any thread and is deleted with the last one. Each live object keeps
// the library loaded.
template <typename First, typename... Others>
class ComObject : public First, public Others... {
 public:
  STDMETHODIMP QueryInterface(REFIID interfaceId, void** result) override {
    if (result == nullptr) return E_POINTER;
    *result = nullptr;
    if (IsEqualIID(interfaceId, IID_IUnknown) || IsEqualIID(interfaceId, __uuidof(First))) {
      *result = static_cast<First*>(this);
    } else {
      // The first of the others that matches; none leaves *result empty.
      static_cast<void>(((IsEqualIID(interfaceId, __uuidof(Others)) && (*result = static_cast<Others*>(this)) != nullptr) || ...));
    }
    if (*result == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&references); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG left = InterlockedDecrement(&references);
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() { module::Lock(); }
  virtual ~ComObject() { module::Unlock(); }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  // Hands out a new object through `interfaceId`; the creation reference is given up,
  // so a failed query deletes the object again.
  template <typename Object, typename... Arguments>
  static HRESULT CreateAs(REFIID interfaceId, void** result, Arguments&&... arguments) {
    if (result == nullptr) return E_POINTER;
    *result = nullptr;
    auto* object = new (std::nothrow) Object(std::forward<Arguments>(arguments)...);
    if (object == nullptr) return E_OUTOFMEMORY;
    const HRESULT answer = object->QueryInterface(interfaceId, result);
    object->Release();
    return answer;
  }

 private:
  volatile LONG references = 1;
};

}  // namespace dovrelle

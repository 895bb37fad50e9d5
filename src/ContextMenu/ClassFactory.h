#pragma once
#include <windows.h>
#include <objbase.h>

namespace dovrelle {

// Makes the objects of one class. One factory per class lives as long as the library and
// is handed out again on every request; holding it does not keep the library loaded,
// LockServer does.
class ClassFactory final : public IClassFactory {
 public:
  // The factory of `classId`; nullptr for a class this library does not serve.
  static ClassFactory* For(REFCLSID classId);

  STDMETHODIMP QueryInterface(REFIID interfaceId, void** result) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID interfaceId, void** result) override;
  STDMETHODIMP LockServer(BOOL lock) override;

 private:
  using Creator = HRESULT (*)(IUnknown* outer, REFIID interfaceId, void** result);
  explicit constexpr ClassFactory(Creator create) : create(create) {}

  const Creator create;
  volatile LONG references = 1;  // the library's own reference, never given up
};

}  // namespace dovrelle

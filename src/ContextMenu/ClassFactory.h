#pragma once
#include <windows.h>
#include <objbase.h>

namespace dovrelle {

// Makes OpenQuenvar objects. One factory lives as long as the library and is handed out
// again on every request; holding it does not keep the library loaded, LockServer does.
class ClassFactory final : public IClassFactory {
 public:
  static ClassFactory& Instance();

  STDMETHODIMP QueryInterface(REFIID interfaceId, void** result) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID interfaceId, void** result) override;
  STDMETHODIMP LockServer(BOOL lock) override;

 private:
  ClassFactory() = default;
  volatile LONG references = 1;  // the library's own reference, never given up
};

}  // namespace dovrelle

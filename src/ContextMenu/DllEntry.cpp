// The library's entry point and its four exports (see Dovrelle.def).
#include <windows.h>

#include <new>

#include "ContextMenu/ClassFactory.h"
#include "ContextMenu/Module.h"
#include "ContextMenu/Registration.h"

using namespace dovrelle;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    // Stores the instance before any export can run, since registration asks the module for its
    // file path.
    module::Attach(instance);
    DisableThreadLibraryCalls(instance);  // no per-thread state: spare Explorer the calls
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID classId, REFIID interfaceId, LPVOID* result) {
  if (result == nullptr) return E_POINTER;
  *result = nullptr;
  ClassFactory* factory = ClassFactory::For(classId);
  if (factory == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
  // On success the caller receives a counted reference; an interface the factory lacks gives
  // E_NOINTERFACE.
  return factory->QueryInterface(interfaceId, result);
}

// Live ComObject instances and LockServer calls both hold the module lock, so either keeps the
// library loaded.
STDAPI DllCanUnloadNow() { return module::IsLocked() ? S_FALSE : S_OK; }

STDAPI DllRegisterServer() {
  try {
    const std::wstring modulePath = module::FilePath();
    // An empty path means the lookup failed, so nothing is registered.
    if (modulePath.empty()) return HRESULT_FROM_WIN32(GetLastError());
    return RegisterServer(modulePath);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

STDAPI DllUnregisterServer() {
  // Keeps an allocation failure from crossing the exported C interface as an exception.
  try {
    return UnregisterServer();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

/*
 * Loads the DLL beside the test program and forwards calls through pointers looked up by name; a
 * missing library or export leaves its pointer null, so IsLoaded must be checked before any call
 * is forwarded.
 */
#include "DovrelleLibrary.h"

namespace {

template <typename Function>
void Find(HMODULE library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

std::wstring TestProgramFolder() {
  wchar_t file[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, file, MAX_PATH);
  std::wstring folder(file, length);
  // For C:\T\test.exe the last separator is at index 4, which leaves C:\T.
  return folder.substr(0, folder.find_last_of(L"\\/"));
}

DovrelleLibrary::DovrelleLibrary() : path(TestProgramFolder() + L"\\Dovrelle.dll") {
  // The full path bypasses the DLL search order, so no copy from another folder is loaded instead.
  handle = LoadLibraryW(path.c_str());
  if (handle == nullptr) return;
  Find(handle, "DllGetClassObject", getClassObject);
  Find(handle, "DllCanUnloadNow", canUnloadNow);
  Find(handle, "DllRegisterServer", registerServer);
  Find(handle, "DllUnregisterServer", unregisterServer);
}

DovrelleLibrary::~DovrelleLibrary() {
  if (handle != nullptr) FreeLibrary(handle);
}

HRESULT DovrelleLibrary::GetClassObject(REFCLSID classId, REFIID interfaceId, void** result) const {
  return getClassObject(classId, interfaceId, result);
}

HRESULT DovrelleLibrary::CanUnloadNow() const { return canUnloadNow(); }

HRESULT DovrelleLibrary::RegisterServer() const { return registerServer(); }

HRESULT DovrelleLibrary::UnregisterServer() const { return unregisterServer(); }

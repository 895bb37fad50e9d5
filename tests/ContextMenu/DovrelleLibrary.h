#pragma once
#include <windows.h>
#include <objbase.h>

#include <string>

// Dovrelle.dll as Explorer or the registration tool sees it: loaded from the test's own
// folder (the build copies it there) and reached only through its four exports.
class DovrelleLibrary {
 public:
  DovrelleLibrary();
  ~DovrelleLibrary();
  DovrelleLibrary(const DovrelleLibrary&) = delete;
  DovrelleLibrary& operator=(const DovrelleLibrary&) = delete;

  bool IsLoaded() const {
    return handle != nullptr && getClassObject && canUnloadNow && registerServer && unregisterServer;
  }
  const std::wstring& Path() const { return path; }

  HRESULT GetClassObject(REFCLSID classId, REFIID interfaceId, void** result) const;
  HRESULT CanUnloadNow() const;
  HRESULT RegisterServer() const;
  HRESULT UnregisterServer() const;

 private:
  std::wstring path;
  HMODULE handle = nullptr;
  HRESULT(STDAPICALLTYPE* getClassObject)(REFCLSID, REFIID, void**) = nullptr;
  HRESULT(STDAPICALLTYPE* canUnloadNow)() = nullptr;
  HRESULT(STDAPICALLTYPE* registerServer)() = nullptr;
  HRESULT(STDAPICALLTYPE* unregisterServer)() = nullptr;
};

// The folder of the running test program, without a trailing backslash.
std::wstring TestProgramFolder();

inline constexpr CLSID kOpenQuenvarClassId = {
    0x4C7B19E2, 0x6D05, 0x4F3A, {0xA8, 0xE1, 0x2B, 0x9D, 0x0C, 0x5F, 0x73, 0x64}};
inline constexpr wchar_t kOpenQuenvarClassIdText[] = L"{4C7B19E2-6D05-4F3A-A8E1-2B9D0C5F7364}";

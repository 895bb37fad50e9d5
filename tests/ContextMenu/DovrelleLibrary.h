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
inline constexpr CLSID kConvertWithQuenvarClassId = {
    0x7DBC8267, 0x8C5D, 0x4A1E, {0xB9, 0x57, 0x31, 0xCF, 0x19, 0xC3, 0x49, 0x69}};
inline constexpr wchar_t kConvertWithQuenvarClassIdText[] = L"{7DBC8267-8C5D-4A1E-B957-31CF19C34969}";
// Windows 11's commands, which the package manifest declares.
inline constexpr CLSID kConvertCommandClassId = {
    0xDD58F3A1, 0x63CD, 0x4AA5, {0xB6, 0x82, 0xCD, 0x78, 0xA6, 0xAD, 0x3B, 0xB2}};
inline constexpr CLSID kOpenCommandClassId = {
    0xF5BDE306, 0x8D09, 0x4F3B, {0xA1, 0x7D, 0xA1, 0xB3, 0x93, 0x7D, 0xB6, 0x5F}};

#pragma once
#include <windows.h>
#include <objbase.h>

#include <string>

#include "ContextMenu/ClassId.h"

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

// The library's classes, as it declares them.
using dovrelle::kConvertCommandClassId;
using dovrelle::kConvertWithQuenvarClassId;
using dovrelle::kConvertWithQuenvarClassIdText;
using dovrelle::kOpenCommandClassId;
using dovrelle::kOpenQuenvarClassId;
using dovrelle::kOpenQuenvarClassIdText;

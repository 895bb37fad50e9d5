#pragma once
#include <windows.h>

#include <string>

// The library's entries under HKEY_CLASSES_ROOT for the classic menu: for each of its two
// handlers, the class key with its in-process server and the context-menu handler keys for
// files ("*"), folders and folder backgrounds. Windows 11's commands are declared by the
// package manifest instead.
namespace dovrelle {

// Writes every entry, replacing the library's own keys (and anything below them) when they
// exist already; the shared parent keys are created when missing. `modulePath` is the
// library's full path. Stops at the first failure and answers it as an HRESULT.
HRESULT RegisterServer(const std::wstring& modulePath);

// Deletes the library's own keys with everything below them; the shared parent keys stay.
// Keys that are already gone are not an error.
HRESULT UnregisterServer();

}  // namespace dovrelle

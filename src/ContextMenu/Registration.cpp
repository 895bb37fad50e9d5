#include "ContextMenu/Registration.h"

#include "ContextMenu/ClassId.h"
#include "ContextMenu/RegistryKey.h"

namespace dovrelle {
namespace {

constexpr wchar_t kClassName[] = L"Start Quenvar Class";
constexpr wchar_t kHandlerName[] = L"OpenQuenvar";
// The kinds of item whose context menu gets the command: any file, any folder (drives
// included) and the empty area of an open folder window.
constexpr const wchar_t* kHandlerOwners[] = {L"*", L"Folder", L"Directory\\Background"};

std::wstring ClassKeyPath() { return std::wstring(L"CLSID\\") + kOpenQuenvarClassIdText; }

std::wstring HandlerKeyPath(const wchar_t* owner) {
  return std::wstring(owner) + L"\\ShellEx\\ContextMenuHandlers\\" + kHandlerName;
}

HRESULT FromStatus(LSTATUS status) { return HRESULT_FROM_WIN32(static_cast<unsigned long>(status)); }

// Opens `path` below `parent`, creating every missing level on the way.
HRESULT CreateKey(HKEY parent, const std::wstring& path, RegistryKey& key) {
  HKEY handle = nullptr;
  const LSTATUS status = RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_READ | KEY_WRITE, nullptr, &handle, nullptr);
  key.reset(status == ERROR_SUCCESS ? handle : nullptr);
  return FromStatus(status);
}

// Deletes `path` below HKEY_CLASSES_ROOT with everything below it; a missing key is fine.
HRESULT DeleteKeyTree(const std::wstring& path) {
  const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
  return status == ERROR_FILE_NOT_FOUND ? S_OK : FromStatus(status);
}

HRESULT SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
  const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  return FromStatus(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes));
}

// A key that belongs to this library alone: whatever is there is deleted, then the key is
// written afresh with its default value, so registering twice leaves one clean set.
HRESULT RewriteOwnKey(const std::wstring& path, const std::wstring& defaultValue, RegistryKey& key) {
  HRESULT result = DeleteKeyTree(path);
  if (SUCCEEDED(result)) result = CreateKey(HKEY_CLASSES_ROOT, path, key);
  if (SUCCEEDED(result)) result = SetString(key.get(), nullptr, defaultValue);
  return result;
}

HRESULT WriteClassKey(const std::wstring& modulePath) {
  RegistryKey classKey;
  HRESULT result = RewriteOwnKey(ClassKeyPath(), kClassName, classKey);
  RegistryKey serverKey;
  if (SUCCEEDED(result)) result = CreateKey(classKey.get(), L"InprocServer32", serverKey);
  if (SUCCEEDED(result)) result = SetString(serverKey.get(), nullptr, modulePath);
  if (SUCCEEDED(result)) result = SetString(serverKey.get(), L"ThreadingModel", L"Apartment");
  return result;
}

}  // namespace

HRESULT RegisterServer(const std::wstring& modulePath) {
  // RegCreateKeyExW keeps the shared parents ("CLSID", "*\ShellEx\ContextMenuHandlers"...)
  // when they exist and creates them otherwise; nothing ever deletes them.
  HRESULT result = WriteClassKey(modulePath);
  for (const wchar_t* owner : kHandlerOwners) {
    if (FAILED(result)) break;
    RegistryKey handlerKey;
    result = RewriteOwnKey(HandlerKeyPath(owner), kOpenQuenvarClassIdText, handlerKey);
  }
  return result;
}

HRESULT UnregisterServer() {
  HRESULT result = DeleteKeyTree(ClassKeyPath());
  for (const wchar_t* owner : kHandlerOwners) {
    if (FAILED(result)) break;
    result = DeleteKeyTree(HandlerKeyPath(owner));
  }
  return result;
}

}  // namespace dovrelle

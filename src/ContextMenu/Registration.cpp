#include "ContextMenu/Registration.h"

#include "ContextMenu/ClassId.h"
#include "ContextMenu/RegistryKey.h"

namespace dovrelle {
namespace {

// The classic menu's handlers: the command and the preset submenu.
struct Handler {
  const wchar_t* classId;
  const wchar_t* className;
  const wchar_t* handlerName;
};
constexpr Handler kHandlers[] = {
    {kOpenQuenvarClassIdText, L"Start Quenvar Class", L"OpenQuenvar"},
    {kConvertWithQuenvarClassIdText, L"Convert with Quenvar Class", L"ConvertWithQuenvar"},
};
// The kinds of item whose context menu gets the commands: any file, any folder (drives
// included) and the empty area of an open folder window.
constexpr const wchar_t* kHandlerOwners[] = {L"*", L"Folder", L"Directory\\Background"};

std::wstring ClassKeyPath(const Handler& handler) { return std::wstring(L"CLSID\\") + handler.classId; }

std::wstring HandlerKeyPath(const wchar_t* owner, const Handler& handler) {
  return std::wstring(owner) + L"\\ShellEx\\ContextMenuHandlers\\" + handler.handlerName;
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

HRESULT WriteClassKey(const Handler& handler, const std::wstring& modulePath) {
  RegistryKey classKey;
  HRESULT result = RewriteOwnKey(ClassKeyPath(handler), handler.className, classKey);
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
  HRESULT result = S_OK;
  for (const Handler& handler : kHandlers) {
    if (SUCCEEDED(result)) result = WriteClassKey(handler, modulePath);
    for (const wchar_t* owner : kHandlerOwners) {
      if (FAILED(result)) break;
      RegistryKey handlerKey;
      result = RewriteOwnKey(HandlerKeyPath(owner, handler), handler.classId, handlerKey);
    }
  }
  return result;
}

HRESULT UnregisterServer() {
  HRESULT result = S_OK;
  for (const Handler& handler : kHandlers) {
    if (SUCCEEDED(result)) result = DeleteKeyTree(ClassKeyPath(handler));
    for (const wchar_t* owner : kHandlerOwners) {
      if (FAILED(result)) break;
      result = DeleteKeyTree(HandlerKeyPath(owner, handler));
    }
  }
  return result;
}

}  // namespace dovrelle

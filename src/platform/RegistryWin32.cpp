/*
 * Serves the registry calls straight from HKEY_CURRENT_USER. Each function opens its own key
 * handle and closes it before returning, except for deletion, which needs none, so no state is
 * shared between calls.
 */
#include <windows.h>

#include "platform/Registry.h"

namespace platform {

bool ReadRegistryValue(const std::wstring& keyPath, const std::wstring& name, RegistryValue& value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  DWORD size = 0;
  bool ok = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
  if (ok) {
    value.type = type;
    value.data.assign(size, 0);
    // The first query gave only the type and size; this one fetches the data. If the value has
    // grown in between, the call fails and so does the read; if it has shrunk, the resize below
    // cuts the buffer to what was delivered.
    ok = RegQueryValueExW(key, name.c_str(), nullptr, &type, value.data.data(), &size) == ERROR_SUCCESS;
    value.data.resize(size);
  }
  RegCloseKey(key);
  return ok;
}

bool WriteRegistryValue(const std::wstring& keyPath, const std::wstring& name, const RegistryValue& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LONG result = RegSetValueExW(key, name.c_str(), 0, value.type, value.data.data(),
                                     static_cast<DWORD>(value.data.size()));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

bool ListRegistrySubkeys(const std::wstring& keyPath, std::vector<std::wstring>& names) {
  names.clear();
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  // A key name has at most 255 characters.
  wchar_t name[256];
  LONG result = ERROR_SUCCESS;
  for (DWORD index = 0;; ++index) {
    // Set anew for each key: the call takes the buffer size here, terminator included, and
    // replaces it with the name's length without one.
    DWORD length = 256;
    result = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (result != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  RegCloseKey(key);
  // Only this code means the listing is complete. After any other error the names gathered so far
  // are dropped, so a partial list is not taken for a full one.
  if (result == ERROR_NO_MORE_ITEMS) return true;
  names.clear();
  return false;
}

bool DeleteRegistryKey(const std::wstring& keyPath) {
  return RegDeleteTreeW(HKEY_CURRENT_USER, keyPath.c_str()) == ERROR_SUCCESS;
}

}  // namespace platform

/*
 * Reads and writes single values in the current user's hive. Each call opens the key afresh and
 * closes it before returning, so no handle outlives a call.
 */
#include <windows.h>

#include "platform/Registry.h"

namespace platform {

bool ReadRegistryValue(const std::wstring& keyPath, const std::wstring& name, RegistryValue& value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  DWORD size = 0;
  // Without a buffer this call gives only the type and the size. If the value grows before the
  // second call, that one fails and the result is false, with `value` already changed.
  bool ok = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
  if (ok) {
    value.type = type;
    value.data.assign(size, 0);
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
  // The bytes are stored as they stand, so a string value must bring its own closing zero.
  const LONG result = RegSetValueExW(key, name.c_str(), 0, value.type, value.data.data(),
                                     static_cast<DWORD>(value.data.size()));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

}  // namespace platform

/*
 * Lists the current user's preset subkeys by index, filters out names the menu cannot use, and
 * sorts the rest. A key that cannot be opened gives an empty list, the same as no presets.
 */
#include "ContextMenu/PresetNames.h"

#include <windows.h>

#include <algorithm>

#include "ContextMenu/RegistryKey.h"

namespace dovrelle {
namespace {

constexpr wchar_t kPresetsKey[] = L"Software\\Tellbrook\\Quenvar\\Presets";
constexpr DWORD kLongestKeyName = 256;  // registry key names have at most 255 characters

}  // namespace

std::vector<std::wstring> ReadPresetNames() {
  std::vector<std::wstring> names;
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kPresetsKey, 0, KEY_ENUMERATE_SUB_KEYS, &handle) != ERROR_SUCCESS) return names;
  const RegistryKey key(handle);
  for (DWORD index = 0;; ++index) {
    wchar_t name[kLongestKeyName] = {};
    // Set again on each pass: the call takes the buffer size with room for the terminator and
    // overwrites it with the name's length without it.
    DWORD length = kLongestKeyName;
    const LSTATUS status = RegEnumKeyExW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) continue;  // a name that changed meanwhile: the next one
    std::wstring text(name, length);
    if (!text.empty() && text.find_first_of(L"\r\n") == std::wstring::npos) names.push_back(std::move(text));
  }
  std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    // Ordinal comparison ignoring case keeps the order independent of the user's locale.
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_LESS_THAN;
  });
  return names;
}

}  // namespace dovrelle

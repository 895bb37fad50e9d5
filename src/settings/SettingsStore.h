#pragma once
// The process-wide store of the user's choices: three maps (texts, 32-bit integers,
// flags) keyed by the registry value name of each setting. The window writes it while
// a conversion run may read it on the worker thread, so every access takes the lock
// and values are handed out by copy.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class SettingsStore {
 public:
  SettingsStore() = default;
  // A copy is a consistent snapshot of every value at one moment.
  SettingsStore(const SettingsStore& other);
  SettingsStore& operator=(const SettingsStore& other);

  // Asking for a key the map does not hold adds it with "", 0 or false.
  std::wstring Strings(const std::wstring& key);
  int32_t Integers(const std::wstring& key);
  bool Flags(const std::wstring& key);

  void SetString(const std::wstring& key, const std::wstring& value);
  void SetInteger(const std::wstring& key, int32_t value);
  void SetFlag(const std::wstring& key, bool value);

  // Replaces each value by the one stored under HKEY_CURRENT_USER\Software\<subPath>;
  // a missing, wrongly typed or badly formed value keeps the current one.
  void LoadFromRegistry(const std::wstring& subPath);
  // Writes every value (flags as 1 or 0); a failed write is skipped silently.
  void SaveToRegistry(const std::wstring& subPath) const;

 private:
  mutable std::mutex lock_;
  std::map<std::wstring, std::wstring> strings_;
  std::map<std::wstring, int32_t> integers_;
  std::map<std::wstring, bool> flags_;
};

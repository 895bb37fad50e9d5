#pragma once
// One key under the current user's hive, "Software\" + a sub path. Every call opens
// the key and closes it again; reads fall back to the caller's default, writes say
// only whether they worked.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Registry.h"

class RegistryKey {
 public:
  explicit RegistryKey(const std::wstring& subPath) : path_(L"Software\\" + subPath) {}

  const std::wstring& Path() const { return path_; }

  // REG_SZ or REG_EXPAND_SZ (not expanded) with an even byte count ending in a zero
  // character, or REG_MULTI_SZ ending in two zero characters (its first string); zero
  // bytes read as "". Anything else, or a missing key or value, gives `fallback`.
  std::wstring ReadString(const std::wstring& name, const std::wstring& fallback) const;
  // REG_DWORD of exactly 4 bytes, else `fallback`.
  uint32_t ReadDword(const std::wstring& name, uint32_t fallback) const;
  // The raw bytes of a value of any type, when it holds at most `maxBytes` bytes.
  bool ReadBinary(const std::wstring& name, size_t maxBytes, std::vector<uint8_t>& data) const;

  bool WriteString(const std::wstring& name, const std::wstring& value) const;  // REG_SZ with its zero
  bool WriteDword(const std::wstring& name, uint32_t value) const;
  bool WriteBinary(const std::wstring& name, const std::vector<uint8_t>& data) const;

 private:
  std::wstring path_;
};

// The registry forms of a text and a number, as the Write calls store them, and their
// readings by the rules of ReadString and ReadDword (nothing where those fall back).
platform::RegistryValue StringValue(const std::wstring& text);
platform::RegistryValue DwordValue(uint32_t number);
std::optional<std::wstring> StringOf(const platform::RegistryValue& value);
std::optional<uint32_t> DwordOf(const platform::RegistryValue& value);

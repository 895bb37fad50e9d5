#pragma once
// Values under one key of the current user's registry hive. On Windows this is the
// real registry; elsewhere each key is a text file in the registry-export syntax
// (see RegistryFile.h).
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Value types, numbered as the Windows registry numbers them.
enum RegistryType : uint32_t {
  kRegNone = 0,
  kRegSz = 1,
  kRegExpandSz = 2,
  kRegBinary = 3,
  kRegDword = 4,
  kRegMultiSz = 7,
};

struct RegistryValue {
  uint32_t type = kRegNone;
  // The raw bytes as the registry holds them: strings are UTF-16LE.
  std::vector<uint8_t> data;

  bool operator==(const RegistryValue&) const = default;
};

// Reads value `name` ("" = the key's default value) of HKEY_CURRENT_USER\`keyPath`.
// False when the key or the value is missing or cannot be read.
bool ReadRegistryValue(const std::wstring& keyPath, const std::wstring& name, RegistryValue& value);

// Creates the key when missing and writes the value. False on any failure.
bool WriteRegistryValue(const std::wstring& keyPath, const std::wstring& name, const RegistryValue& value);

// The names of the subkeys of HKEY_CURRENT_USER\`keyPath`, in no particular order. False
// when the key does not exist or cannot be listed; a key without subkeys gives true and
// no names.
bool ListRegistrySubkeys(const std::wstring& keyPath, std::vector<std::wstring>& names);

// Deletes the key with its values and every subkey below it. False when the key did not
// exist or could not be deleted.
bool DeleteRegistryKey(const std::wstring& keyPath);

}  // namespace platform

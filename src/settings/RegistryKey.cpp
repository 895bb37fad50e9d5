/*
 * Translates between the raw little-endian bytes of registry values and texts or numbers, and
 * reads and writes such values under one key. Reads fetch the bytes, pass them through StringOf or
 * DwordOf and use the fallback when either step fails; writes build the bytes with StringValue or
 * DwordValue first. The four conversions stand outside the class, so presets follow the same rules
 * as the settings.
 */
#include "settings/RegistryKey.h"

#include "platform/Registry.h"
#include "platform/Strings.h"

namespace {

// The UTF-16 code units of a string value, or false when it is not a well-formed one.
bool StringUnits(const platform::RegistryValue& value, std::u16string& units) {
  const auto& data = value.data;
  // Empty data is settled first, since units.back() below needs at least one unit.
  if (data.empty()) {
    units.clear();
    return value.type == platform::kRegSz || value.type == platform::kRegExpandSz ||
           value.type == platform::kRegMultiSz;
  }
  if (data.size() % 2 != 0) return false;
  units.clear();
  // The low byte comes first: 41 00 gives 0x0041, "A".
  for (size_t i = 0; i < data.size(); i += 2) units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  switch (value.type) {
    case platform::kRegSz:
    case platform::kRegExpandSz:
      if (units.back() != 0) return false;
      units.pop_back();
      break;
    case platform::kRegMultiSz:
      if (units.size() < 2 || units[units.size() - 1] != 0 || units[units.size() - 2] != 0) return false;
      break;
    default:
      return false;
  }
  // A string ends at its first zero: for a multi-string that keeps the first one.
  if (const size_t zero = units.find(char16_t{0}); zero != std::u16string::npos) units.resize(zero);
  return true;
}

}  // namespace

std::optional<std::wstring> StringOf(const platform::RegistryValue& value) {
  std::u16string units;
  if (!StringUnits(value, units)) return std::nullopt;
  return platform::FromUtf16(units);
}

std::optional<uint32_t> DwordOf(const platform::RegistryValue& value) {
  if (value.type != platform::kRegDword || value.data.size() != 4) return std::nullopt;
  const auto& d = value.data;
  // The top byte is widened to unsigned before the shift, as 0x80 and above would reach the sign
  // bit of an int. The bytes 80 07 00 00 give 0x780, 1920.
  return d[0] | (d[1] << 8) | (d[2] << 16) | (static_cast<uint32_t>(d[3]) << 24);
}

platform::RegistryValue StringValue(const std::wstring& text) {
  platform::RegistryValue value{platform::kRegSz, {}};
  const std::u16string units = platform::ToUtf16(text);
  // Two bytes for each unit and two for the closing zero: "ab" takes 6.
  value.data.reserve(2 * (units.size() + 1));
  for (char16_t unit : units) {
    value.data.push_back(static_cast<uint8_t>(unit & 0xFF));
    value.data.push_back(static_cast<uint8_t>(unit >> 8));
  }
  // Without this zero StringUnits would refuse any text but the empty one.
  value.data.push_back(0);
  value.data.push_back(0);
  return value;
}

platform::RegistryValue DwordValue(uint32_t number) {
  platform::RegistryValue value{platform::kRegDword, {}};
  // Lowest byte first, whatever the machine's own order, as DwordOf reads it.
  for (int shift = 0; shift < 32; shift += 8) value.data.push_back(static_cast<uint8_t>(number >> shift));
  return value;
}

std::wstring RegistryKey::ReadString(const std::wstring& name, const std::wstring& fallback) const {
  platform::RegistryValue value;
  if (!platform::ReadRegistryValue(path_, name, value)) return fallback;
  // A value that exists but is not a well-formed text gives the fallback too.
  return StringOf(value).value_or(fallback);
}

uint32_t RegistryKey::ReadDword(const std::wstring& name, uint32_t fallback) const {
  platform::RegistryValue value;
  if (!platform::ReadRegistryValue(path_, name, value)) return fallback;
  return DwordOf(value).value_or(fallback);
}

bool RegistryKey::ReadBinary(const std::wstring& name, size_t maxBytes, std::vector<uint8_t>& data) const {
  platform::RegistryValue value;
  // The type is not checked, and `data` keeps its old content when this returns false.
  if (!platform::ReadRegistryValue(path_, name, value) || value.data.size() > maxBytes) return false;
  data = std::move(value.data);
  return true;
}

bool RegistryKey::WriteString(const std::wstring& name, const std::wstring& text) const {
  return platform::WriteRegistryValue(path_, name, StringValue(text));
}

bool RegistryKey::WriteDword(const std::wstring& name, uint32_t number) const {
  return platform::WriteRegistryValue(path_, name, DwordValue(number));
}

bool RegistryKey::WriteBinary(const std::wstring& name, const std::vector<uint8_t>& data) const {
  return platform::WriteRegistryValue(path_, name, {platform::kRegBinary, data});
}

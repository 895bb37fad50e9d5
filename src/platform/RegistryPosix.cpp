// The current user's registry as files: HKEY_CURRENT_USER\Software\A\B lives in
// $XDG_CONFIG_HOME/A/B.reg (default ~/.config), one file per key, in the syntax of
// a registry export. Each write rewrites the whole file through a temporary file and
// a rename, so a crash mid-save never leaves a half-written key behind.
#include <cstdlib>
#include <mutex>

#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/RegistryFile.h"
#include "platform/Strings.h"

namespace platform {
namespace {

std::mutex registryLock;

std::wstring ConfigFolder() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) return FromUtf8(config);
  const char* home = std::getenv("HOME");
  return FromUtf8(home ? home : "") + L"/.config";
}

std::wstring KeyFile(const std::wstring& keyPath) {
  std::wstring relative = keyPath;
  const std::wstring software = L"Software\\";
  if (relative.starts_with(software)) relative.erase(0, software.size());
  for (wchar_t& c : relative) {
    if (c == L'\\') c = L'/';
  }
  return ConfigFolder() + L"/" + relative + L".reg";
}

}  // namespace

bool ReadRegistryValue(const std::wstring& keyPath, const std::wstring& name, RegistryValue& value) {
  std::lock_guard guard(registryLock);
  std::string text;
  if (!ReadWholeFile(KeyFile(keyPath), text)) return false;
  const RegistryValues values = ParseRegistryFile(text);
  const auto found = values.find(name);
  if (found == values.end()) return false;
  value = found->second;
  return true;
}

bool WriteRegistryValue(const std::wstring& keyPath, const std::wstring& name, const RegistryValue& value) {
  std::lock_guard guard(registryLock);
  const std::wstring file = KeyFile(keyPath);
  std::string text;
  RegistryValues values;
  if (ReadWholeFile(file, text)) values = ParseRegistryFile(text);
  values[name] = value;
  return WriteWholeFileAtomically(file, FormatRegistryFile(keyPath, values));
}

}  // namespace platform

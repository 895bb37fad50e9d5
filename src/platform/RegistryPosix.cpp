// The current user's registry as files: HKEY_CURRENT_USER\Software\A\B lives in
// $XDG_CONFIG_HOME/A/B.reg (default ~/.config), one file per key, in the syntax of
// a registry export; the subkeys of A\B live in the folder A/B beside that file. Each
// write rewrites the whole file through a temporary file and a rename, so a crash
// mid-save never leaves a half-written key behind.
//
// A key name may hold any character but "\", so each one is written into its file or
// folder name with every character that could change what the path means as %XX (see
// KeyNameInPath): a key "../x" or "a/b" is one file beside its siblings.
#include <cstdlib>
#include <mutex>
#include <set>

#include "platform/Files.h"
#include "platform/FolderListing.h"
#include "platform/Registry.h"
#include "platform/RegistryFile.h"
#include "platform/Strings.h"

namespace platform {
namespace {

std::mutex registryLock;

constexpr std::wstring_view kKeyFileEnding = L".reg";

std::wstring ConfigFolder() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) return FromUtf8(config);
  const char* home = std::getenv("HOME");
  return FromUtf8(home ? home : "") + L"/.config";
}

// The key name as it stands in a file or folder name: "/", "%", control characters and
// a leading "." as %XX, everything else as it is.
std::wstring KeyNameInPath(const std::wstring& name) {
  std::wstring out;
  for (size_t i = 0; i < name.size(); ++i) {
    const wchar_t c = name[i];
    if (c < 0x20 || c == 0x7F || c == L'/' || c == L'%' || (i == 0 && c == L'.')) {
      constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
      out += L'%';
      out += kDigits[(c >> 4) & 0xF];
      out += kDigits[c & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

// The key name a file or folder name stands for.
std::wstring KeyNameFromPath(const std::wstring& entry) {
  const auto digit = [](wchar_t c) -> int {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
  };
  std::wstring name;
  for (size_t i = 0; i < entry.size(); ++i) {
    if (entry[i] == L'%' && i + 2 < entry.size() && digit(entry[i + 1]) >= 0 && digit(entry[i + 2]) >= 0) {
      name += static_cast<wchar_t>(digit(entry[i + 1]) * 16 + digit(entry[i + 2]));
      i += 2;
    } else {
      name += entry[i];
    }
  }
  return name;
}

// The key's file without its ".reg", which is also the folder of its subkeys.
std::wstring KeyLocation(const std::wstring& keyPath) {
  std::wstring relative = keyPath;
  const std::wstring software = L"Software\\";
  if (relative.starts_with(software)) relative.erase(0, software.size());
  std::wstring location = ConfigFolder();
  size_t start = 0;
  for (;;) {
    const size_t end = relative.find(L'\\', start);
    location += L"/" + KeyNameInPath(relative.substr(start, end == std::wstring::npos ? end : end - start));
    if (end == std::wstring::npos) return location;
    start = end + 1;
  }
}

std::wstring KeyFile(const std::wstring& keyPath) { return KeyLocation(keyPath) + std::wstring(kKeyFileEnding); }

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

// A subkey is a key file or a folder of further keys (or both). Entries whose names this
// registry would not have written (a hidden file, a stray escape) are no keys of it.
bool ListRegistrySubkeys(const std::wstring& keyPath, std::vector<std::wstring>& names) {
  std::lock_guard guard(registryLock);
  names.clear();
  const std::wstring location = KeyLocation(keyPath);
  std::vector<FolderEntry> entries;
  if (!ListFolder(location, entries)) return FileExists(location + std::wstring(kKeyFileEnding));
  std::set<std::wstring> found;
  for (const FolderEntry& entry : entries) {
    std::wstring stem = entry.name;
    if (!entry.isFolder) {
      if (!stem.ends_with(kKeyFileEnding)) continue;
      stem.resize(stem.size() - kKeyFileEnding.size());
    }
    if (stem.empty()) continue;
    const std::wstring name = KeyNameFromPath(stem);
    if (KeyNameInPath(name) == stem) found.insert(name);
  }
  names.assign(found.begin(), found.end());
  return true;
}

bool DeleteRegistryKey(const std::wstring& keyPath) {
  std::lock_guard guard(registryLock);
  const std::wstring location = KeyLocation(keyPath);
  const std::wstring file = location + std::wstring(kKeyFileEnding);
  const bool hadFile = FileExists(file);
  const bool hadFolder = IsFolder(location);
  if (!hadFile && !hadFolder) return false;
  bool ok = !hadFile || RemoveFile(file);
  if (hadFolder) ok = RemoveFolderTree(location) && ok;
  return ok;
}

}  // namespace platform

#pragma once
// The text form of registry keys, in the syntax of a Windows registry export:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Tellbrook\Quenvar]
//   "SourcePath"="C:\\Photos"
//   "Width"=dword:00000064
//   "MainFrameWindowPlacement"=hex:2c,00,00,00,...
//
// The POSIX registry keeps each key in such a file; an export may hold several keys, each
// a section of its own.
#include <map>
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace platform {

// Values by name; "" is the key's default value (written "@").
using RegistryValues = std::map<std::wstring, RegistryValue>;

// Parses the UTF-8 text of a key file. Lines that do not parse are skipped, so a
// damaged file still yields every value that is intact.
RegistryValues ParseRegistryFile(const std::string& text);

// Writes the values as the UTF-8 text of a key file for `keyPath`.
std::string FormatRegistryFile(const std::wstring& keyPath, const RegistryValues& values);

// One section of an export: a key below HKEY_CURRENT_USER ("Software\\...") and its values.
struct RegistryKeyText {
  std::wstring keyPath;
  RegistryValues values;
};

// Parses an export of one or more keys, in UTF-8 or (as the registry editor writes them)
// UTF-16LE with its byte-order mark. Unlike a key file, an export is taken whole or not
// at all: false with the reason, naming its line, when the header is missing, a key lies
// outside HKEY_CURRENT_USER or a line does not parse. Sections of one key are merged.
bool ParseRegistryExport(const std::string& text, std::vector<RegistryKeyText>& keys, std::wstring& error);

// The UTF-8 text of an export of the keys, in their order; one key gives the text of
// its key file.
std::string FormatRegistryExport(const std::vector<RegistryKeyText>& keys);

}  // namespace platform

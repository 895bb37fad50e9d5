#pragma once
// The text form of one registry key, in the syntax of a Windows registry export:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Tellbrook\Quenvar]
//   "SourcePath"="C:\\Photos"
//   "Width"=dword:00000064
//   "MainFrameWindowPlacement"=hex:2c,00,00,00,...
//
// The POSIX registry keeps each key in such a file.
#include <map>
#include <string>

#include "platform/Registry.h"

namespace platform {

// Values by name; "" is the key's default value (written "@").
using RegistryValues = std::map<std::wstring, RegistryValue>;

// Parses the UTF-8 text of a key file. Lines that do not parse are skipped, so a
// damaged file still yields every value that is intact.
RegistryValues ParseRegistryFile(const std::string& text);

// Writes the values as the UTF-8 text of a key file for `keyPath`.
std::string FormatRegistryFile(const std::wstring& keyPath, const RegistryValues& values);

}  // namespace platform

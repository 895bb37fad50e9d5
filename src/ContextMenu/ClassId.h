#pragma once
#include <windows.h>

namespace dovrelle {

// The classic menu's "Open Quenvar Here..." command.
inline constexpr CLSID kOpenQuenvarClassId = {
    0x4C7B19E2, 0x6D05, 0x4F3A, {0xA8, 0xE1, 0x2B, 0x9D, 0x0C, 0x5F, 0x73, 0x64}};
inline constexpr wchar_t kOpenQuenvarClassIdText[] = L"{4C7B19E2-6D05-4F3A-A8E1-2B9D0C5F7364}";

// The classic menu's "Convert with Quenvar" submenu of presets.
inline constexpr CLSID kConvertWithQuenvarClassId = {
    0x7DBC8267, 0x8C5D, 0x4A1E, {0xB9, 0x57, 0x31, 0xCF, 0x19, 0xC3, 0x49, 0x69}};
inline constexpr wchar_t kConvertWithQuenvarClassIdText[] = L"{7DBC8267-8C5D-4A1E-B957-31CF19C34969}";

// Windows 11's menu: "Convert with Quenvar" with its preset subcommands, and "Open Quenvar
// Here". Declared in the package manifest (package/AppxManifest.xml), not in the registry.
inline constexpr CLSID kConvertCommandClassId = {
    0xDD58F3A1, 0x63CD, 0x4AA5, {0xB6, 0x82, 0xCD, 0x78, 0xA6, 0xAD, 0x3B, 0xB2}};
inline constexpr CLSID kOpenCommandClassId = {
    0xF5BDE306, 0x8D09, 0x4F3B, {0xA1, 0x7D, 0xA1, 0xB3, 0x93, 0x7D, 0xB6, 0x5F}};

}  // namespace dovrelle

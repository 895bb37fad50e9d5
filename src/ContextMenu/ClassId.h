#pragma once
#include <windows.h>

namespace dovrelle {

// The one COM class this library serves, the "Open Quenvar Here..." menu command.
inline constexpr CLSID kOpenQuenvarClassId = {
    0x4C7B19E2, 0x6D05, 0x4F3A, {0xA8, 0xE1, 0x2B, 0x9D, 0x0C, 0x5F, 0x73, 0x64}};
inline constexpr wchar_t kOpenQuenvarClassIdText[] = L"{4C7B19E2-6D05-4F3A-A8E1-2B9D0C5F7364}";

}  // namespace dovrelle

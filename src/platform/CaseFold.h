#pragma once
// Unicode simple case folding of our own, so that it never depends on the process locale
// (towlower in the C locale folds ASCII only).
#include <string>
#include <string_view>

namespace platform {

// Every character replaced by its simple case folding: "ФОТО.PNG" and "фото.png" fold
// alike, and so do "Σ", "σ" and "ς".
std::wstring CaseFolded(std::wstring_view text);

}  // namespace platform

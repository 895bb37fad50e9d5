#pragma once
// Files of tests/data, found through QUENVAR_TEST_DATA as CTest sets it (the checkout's
// tests/data, on drive Z: under Wine).
#include <string>

// The file at `relative` below tests/data, e.g. L"imaging/photo.heic".
std::wstring TestDataFile(const std::wstring& relative);

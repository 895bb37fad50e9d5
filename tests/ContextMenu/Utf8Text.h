#pragma once
#include <windows.h>

#include <string>

// A wide text as UTF-8, for test messages.
inline std::string Utf8(const std::wstring& text) {
  std::string result(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), static_cast<int>(result.size()), nullptr, nullptr);
  result.pop_back();
  return result;
}

/*
 * Splits a name at its last dot in one scan from left to right, and strips dots from a text.
 */
#include "naming/FileNameParts.h"

#include <algorithm>

FileNameParts SplitFileName(const std::wstring& name) {
  size_t dot = std::wstring::npos;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == L'\\' || name[i] == L' ') {
      // In "a.b c.txt" the space cancels the first dot, and the later one gives "a.b c" and
      // ".txt".
      dot = std::wstring::npos;
    } else if (name[i] == L'.') {
      dot = i;
    }
  }
  if (dot == std::wstring::npos) return {name, L""};
  return {name.substr(0, dot), name.substr(dot)};
}

std::wstring WithoutDots(const std::wstring& text) {
  std::wstring result = text;
  result.erase(std::remove(result.begin(), result.end(), L'.'), result.end());
  return result;
}

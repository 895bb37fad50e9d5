/*
 * Converts folder paths between the two separators, working on copies.
 */
#include "engine/EnginePaths.h"

#include <algorithm>

std::wstring NormaliseFolderPath(const std::wstring& path) {
  std::wstring result = path;
  std::replace(result.begin(), result.end(), L'\\', L'/');
  // Only one slash goes: "a//" becomes "a/", and "/" becomes empty.
  if (!result.empty() && result.back() == L'/') result.pop_back();
  return result;
}

std::wstring WithBackslashes(const std::wstring& path) {
  std::wstring result = path;
  std::replace(result.begin(), result.end(), L'/', L'\\');
  return result;
}

/*
 * Rewrites path strings without touching the disk, each function leaving its argument unchanged.
 */
#include "engine/EnginePaths.h"

#include <algorithm>

std::wstring NormaliseFolderPath(const std::wstring& path) {
  std::wstring result = path;
  std::replace(result.begin(), result.end(), L'\\', L'/');
  // Comes after the replacement so that a trailing backslash is dropped too; back() needs a
  // non-empty string.
  if (!result.empty() && result.back() == L'/') result.pop_back();
  return result;
}

std::wstring WithBackslashes(const std::wstring& path) {
  std::wstring result = path;
  std::replace(result.begin(), result.end(), L'/', L'\\');
  return result;
}

bool NamesSourceFolder(const std::wstring& destination) {
  return destination.find(kSourceFolderToken) != std::wstring::npos;
}

std::wstring DestinationFolder(const std::wstring& destination, const std::wstring& sourceFolder) {
  std::wstring result = destination;
  const std::wstring token = kSourceFolderToken;
  // Searching resumes behind the inserted folder: a source folder whose own path contains the
  // token would otherwise be expanded without end.
  for (size_t at = result.find(token); at != std::wstring::npos; at = result.find(token, at + sourceFolder.size())) {
    result.replace(at, token.size(), sourceFolder);
  }
  return result;
}

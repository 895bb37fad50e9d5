#pragma once
// Splitting a file name into title and extension the way the Windows shell does it, so
// that names come out the same on every platform.
#include <string>

struct FileNameParts {
  std::wstring title;      // the name without its extension
  std::wstring extension;  // with its leading dot, or "" when the name has none
};

// The extension starts at the last "." of the name, but a space or a backslash after
// that dot cancels it and the name then has no extension: 'my.photo final' has none,
// '.hidden' is all extension.
FileNameParts SplitFileName(const std::wstring& name);

// `text` with every "." removed: ".jpg" gives "jpg".
std::wstring WithoutDots(const std::wstring& text);

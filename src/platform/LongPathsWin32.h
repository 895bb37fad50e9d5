#pragma once
// Paths as the Win32 file calls take them. The classic calls stop at MAX_PATH; a path that
// long goes to them in the "\\?\" form (absolute, "\" only), which they take at any length.
// Shorter paths go as they stand, so they behave as they always did. The "\\?\" form stays
// inside this layer: it is never shown and never stored.
#include <string>

namespace platform {

// `path` made absolute against the current folder, with "\" separators; `path` itself
// (slashes turned) when it cannot be resolved.
std::wstring FullPath(const std::wstring& path);

// How many leading characters of a full path name its root: "C:\" (3), "\\server\share\"
// and their "\\?\" forms. 0 when there is none.
size_t RootLength(const std::wstring& fullPath);

// What to hand a Win32 file call for `path`: `path` unchanged when it is short enough for
// the classic calls, else its full path in the "\\?\" ("\\?\UNC\" for a network path) form.
std::wstring Win32Path(const std::wstring& path);

// A path of the "\\?\" form back in the plain form ("\\?\UNC\server" as "\\server");
// any other path unchanged.
std::wstring PlainPath(const std::wstring& path);

}  // namespace platform

#pragma once
// Whether two paths may name one file, as the file system that holds them would tell.
#include <string>

namespace platform {

// The path made absolute and compared as the file system compares names: two spellings
// of one file ("C:\Photos\Фото.png" and "c:/photos/./фото.PNG") give one key. Names that
// differ only in case give one key everywhere, because a folder may sit on a file system
// that ignores case even where the system's own does not; so equal keys mean "may be one
// file", different keys "never one file".
std::wstring SameFileKey(const std::wstring& path);

}  // namespace platform

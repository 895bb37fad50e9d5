#pragma once
#include <functional>
#include <string>

namespace platform {

// Opens `path` in the desktop's file manager (the shell's "open" verb on Windows,
// xdg-open elsewhere). Fire and forget: the result is not reported.
void OpenInFileManager(const std::wstring& path);

// Replaces the real launch, for tests; an empty function restores it.
void SetFileManagerLauncher(std::function<void(const std::wstring&)> launcher);

}  // namespace platform

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace platform {

void LaunchFileManager(const std::wstring& path) {
  ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace platform

/*
 * Chooses between a launcher set by tests and the platform's own launch function.
 */
#include <mutex>

#include "platform/FileManager.h"

namespace platform {

void LaunchFileManager(const std::wstring& path);  // FileManagerWin32.cpp / FileManagerPosix.cpp

namespace {
std::mutex launcherLock;
std::function<void(const std::wstring&)> testLauncher;
}  // namespace

void SetFileManagerLauncher(std::function<void(const std::wstring&)> launcher) {
  std::lock_guard guard(launcherLock);
  testLauncher = std::move(launcher);
}

void OpenInFileManager(const std::wstring& path) {
  std::function<void(const std::wstring&)> launcher;
  {
    // The launcher is copied under the lock and called after its release, so it may itself call
    // SetFileManagerLauncher, and a slow launch does not block other threads.
    std::lock_guard guard(launcherLock);
    launcher = testLauncher;
  }
  if (launcher) {
    launcher(path);
  } else {
    LaunchFileManager(path);
  }
}

}  // namespace platform

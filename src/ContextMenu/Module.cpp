#include "ContextMenu/Module.h"

namespace dovrelle::module {
namespace {

HINSTANCE libraryInstance = nullptr;
// Changed from any thread that creates or releases an object, hence interlocked.
volatile LONG lockCount = 0;

}  // namespace

void Attach(HINSTANCE instance) { libraryInstance = instance; }

HINSTANCE Instance() { return libraryInstance; }

void Lock() { InterlockedIncrement(&lockCount); }

void Unlock() { InterlockedDecrement(&lockCount); }

bool IsLocked() { return InterlockedCompareExchange(&lockCount, 0, 0) != 0; }

std::wstring FilePath() {
  // GetModuleFileNameW cuts silently when the buffer is short: grow until the path fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(libraryInstance, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}

}  // namespace dovrelle::module

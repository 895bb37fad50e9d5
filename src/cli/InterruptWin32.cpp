#include <windows.h>

#include <mutex>

#include "cli/Interrupt.h"

// The console runs its control handler on a thread of its own, which is where the
// cancel runs.
namespace {
std::mutex handlerLock;
std::function<void()> handler;

BOOL WINAPI OnConsoleControl(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
  std::function<void()> call;
  {
    std::lock_guard guard(handlerLock);
    call = handler;
  }
  if (!call) return FALSE;
  call();
  return TRUE;
}
}  // namespace

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt) {
  {
    std::lock_guard guard(handlerLock);
    handler = std::move(onInterrupt);
  }
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

InterruptWatch::~InterruptWatch() {
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  std::lock_guard guard(handlerLock);
  handler = nullptr;
}

/*
 * Passes trace lines to the Windows debugger and to a replaceable sink guarded by a mutex.
 */
#include "platform/DebugTrace.h"

#include <mutex>

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {
namespace {
std::mutex sinkLock;
std::function<void(const std::wstring&)> traceSink;
}  // namespace

void SetDebugTraceSink(std::function<void(const std::wstring&)> sink) {
  std::lock_guard guard(sinkLock);
  traceSink = std::move(sink);
}

void DebugTrace(const std::wstring& line) {
#ifdef _WIN32
  OutputDebugStringW(line.c_str());
#endif
  // The lock is held while the sink runs, so its calls never overlap. The mutex is not recursive:
  // a sink must not call DebugTrace or SetDebugTraceSink.
  std::lock_guard guard(sinkLock);
  if (traceSink) traceSink(line);
}

}  // namespace platform

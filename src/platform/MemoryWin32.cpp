/*
 * Asks Windows for its memory figures; the call requires dwLength to hold the structure's size
 * beforehand.
 */
#include <windows.h>

#include "platform/Memory.h"

namespace platform {

uint64_t PhysicalMemoryBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof(status);
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

}  // namespace platform

#pragma once
#include <cstdint>

namespace platform {

// The machine's physical memory in bytes; 0 when it cannot be told.
uint64_t PhysicalMemoryBytes();

}  // namespace platform

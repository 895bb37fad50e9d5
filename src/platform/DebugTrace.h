#pragma once
#include <functional>
#include <string>

namespace platform {

// Writes one line to the debug output (the debugger on Windows). Silent elsewhere
// unless a sink is set.
void DebugTrace(const std::wstring& line);

// Also hands every line to `sink` (tests capture the trace this way); an empty
// function removes it.
void SetDebugTraceSink(std::function<void(const std::wstring&)> sink);

}  // namespace platform

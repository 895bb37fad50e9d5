#pragma once
#include <windows.h>

#include <string>

// The library as a whole: its instance handle, and the lock count that tells Explorer
// whether it may unload the library. Every live object and every lock taken through the
// class factory counts.
namespace dovrelle::module {

void Attach(HINSTANCE instance);
HINSTANCE Instance();

void Lock();
void Unlock();
bool IsLocked();

// Full path of the library file; empty when it cannot be read.
std::wstring FilePath();

}  // namespace dovrelle::module

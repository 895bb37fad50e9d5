// Stands in for quenvar.exe when the context-menu command starts the program: writes its
// command line and its working folder to its record file beside itself, then signals the
// waiting test through a named event (ProgramStartRecord.h).
#include <windows.h>

#include <string>

#include "ProgramStartRecord.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  wchar_t self[MAX_PATH] = {};
  const std::wstring program(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
  const std::wstring record = program.substr(0, program.find_last_of(L"\\/")) + L"\\" + kProgramStartRecordName;

  wchar_t folder[32768] = {};
  GetCurrentDirectoryW(32768, folder);
  const std::wstring text = std::wstring(GetCommandLineW()) + L"\n" + folder + L"\n";

  HANDLE file = CreateFileW(record.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, text.c_str(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(file);

  HANDLE started = OpenEventW(EVENT_MODIFY_STATE, FALSE, kProgramStartedEventName);
  if (started == nullptr) return 2;
  SetEvent(started);
  CloseHandle(started);
  return 0;
}

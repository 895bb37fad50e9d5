/*
 * Installs the recorder under the program's name, has a caller's action start it and reads back
 * what it wrote. The constructor copies the executable, points the registry value at its folder
 * and creates the event; Await clears old traces, runs the action, waits, then hands over to
 * ReadProgramStart.
 */
#include "ProgramStartRecord.h"

#include <windows.h>

#include <filesystem>

#include "DovrelleLibrary.h"
#include "ScratchFolder.h"

bool ReadProgramStart(const std::wstring& programFolder, ProgramStart& start) {
  const std::wstring path = programFolder + L"\\" + kProgramStartRecordName;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::wstring record(GetFileSize(file, nullptr) / sizeof(wchar_t), L'\0');
  DWORD read = 0;
  ReadFile(file, record.data(), static_cast<DWORD>(record.size() * sizeof(wchar_t)), &read, nullptr);
  CloseHandle(file);

  const size_t lineEnd = record.find(L'\n');
  if (lineEnd == std::wstring::npos) return false;
  start.commandLine = record.substr(0, lineEnd);
  // For "a b\nC:\x\n" the newlines stand at 3 and 8, so the folder is the 8 - 3 - 1 = 4 characters
  // from 4.
  start.workingFolder = record.substr(lineEnd + 1, record.find(L'\n', lineEnd + 1) - lineEnd - 1);
  return true;
}

std::wstring CommandTail(const std::wstring& commandLine) {
  const size_t nameEnd = commandLine.starts_with(L'"') ? commandLine.find(L'"', 1) + 1 : commandLine.find(L' ');
  // A missing closing quote makes find return npos, and npos + 1 wraps to 0.
  if (nameEnd == std::wstring::npos || nameEnd == 0) return {};
  const size_t tail = commandLine.find_first_not_of(L' ', nameEnd);
  return tail == std::wstring::npos ? std::wstring() : commandLine.substr(tail);
}

RecordedProgram::RecordedProgram(const std::wstring& scratch, ProgramFolderValue& value)
    : folder(scratch + L"\\Program Files\\Quenvar") {
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(TestProgramFolder() + L"\\dovrelle_program_recorder.exe", folder + L"\\quenvar.exe",
                             std::filesystem::copy_options::overwrite_existing);
  value.SetFolder(folder);
  // Manual reset: the wait in Await leaves the event set, so HasStarted still sees it.
  started = CreateEventW(nullptr, TRUE, FALSE, kProgramStartedEventName);
}

RecordedProgram::~RecordedProgram() {
  if (started != nullptr) CloseHandle(started);
}

bool RecordedProgram::Await(const std::function<void()>& pick, ProgramStart& start) {
  if (started == nullptr) return false;
  // Reset and deletion come before the action, so an earlier start cannot pass for this one.
  ResetEvent(started);
  DeleteFileW((folder + L"\\" + kProgramStartRecordName).c_str());
  pick();
  if (WaitForSingleObject(started, 60000) != WAIT_OBJECT_0) return false;
  return ReadProgramStart(folder, start);
}

/*
 * Turns what a started program left behind into values a test can compare: the two-line record
 * becomes a command line and a folder, and a command line is cut down to the arguments after the
 * program name.
 */
#include "ProgramStartRecord.h"

#include <windows.h>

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
  start.workingFolder = record.substr(lineEnd + 1, record.find(L'\n', lineEnd + 1) - lineEnd - 1);
  return true;
}

std::wstring CommandTail(const std::wstring& commandLine) {
  // A quoted name runs to its closing quote, so blanks inside it do not end it. With no closing
  // quote, npos + 1 wraps to 0, which the next line answers with an empty tail.
  const size_t nameEnd = commandLine.starts_with(L'"') ? commandLine.find(L'"', 1) + 1 : commandLine.find(L' ');
  if (nameEnd == std::wstring::npos || nameEnd == 0) return {};
  const size_t tail = commandLine.find_first_not_of(L' ', nameEnd);
  return tail == std::wstring::npos ? std::wstring() : commandLine.substr(tail);
}

#pragma once
#include <string>

// How dovrelle_program_recorder, standing in for quenvar.exe, reports its start: it writes
// its command line and working folder (UTF-16, one per line) to a record file beside
// itself, then signals a named event.
inline constexpr wchar_t kProgramStartRecordName[] = L"started.txt";
inline constexpr wchar_t kProgramStartedEventName[] = L"DovrelleTestProgramStarted";

struct ProgramStart {
  std::wstring commandLine;
  std::wstring workingFolder;
};

// Reads the record the recorder left in `programFolder`; false when there is none.
bool ReadProgramStart(const std::wstring& programFolder, ProgramStart& start);

// What a program takes as its tail: the command line after its own name and the blanks
// that follow it.
std::wstring CommandTail(const std::wstring& commandLine);

#pragma once
#include <windows.h>

#include <functional>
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

// The recorder installed as the program for one test: copied into
// <scratch>\Program Files\Quenvar as quenvar.exe, with the registry's program folder
// pointing there (through `value`, which puts the old one back afterwards).
class ProgramFolderValue;
class RecordedProgram {
 public:
  RecordedProgram(const std::wstring& scratch, ProgramFolderValue& value);
  ~RecordedProgram();
  RecordedProgram(const RecordedProgram&) = delete;
  RecordedProgram& operator=(const RecordedProgram&) = delete;

  // Runs `pick`, which should start the program, and waits for its record.
  bool Await(const std::function<void()>& pick, ProgramStart& start);
  // Whether a start has been signalled since the last Await began.
  bool HasStarted() const { return WaitForSingleObject(started, 0) == WAIT_OBJECT_0; }

  const std::wstring folder;

 private:
  HANDLE started = nullptr;
};

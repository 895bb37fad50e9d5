// quenvar.exe itself, started as a separate process with a command-line tail: the tail
// reaches the source box as one unsplit path, and a normal close ends with exit code 1.
#include <windows.h>

#include <string>

#include "QuenvarWindowTest.h"
#include "TempFolder.h"
#include "platform/Files.h"
#include "platform/Strings.h"
#include "settings/RegistryKey.h"
#include "settings/StoredSettings.h"
#include "ui/res/resource.h"

namespace {

struct ProgramWindow {
  DWORD processId;
  HWND window = nullptr;
};

BOOL CALLBACK FindProgramWindow(HWND window, LPARAM data) {
  auto* wanted = reinterpret_cast<ProgramWindow*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t title[32] = L"";
  GetWindowTextW(window, title, 32);
  if (owner != wanted->processId || lstrcmpW(title, L"Quenvar") != 0) return TRUE;
  wanted->window = window;
  return FALSE;
}

HWND FindDescendant(HWND parent, int id) {
  struct Search {
    int id;
    HWND found = nullptr;
  } search{id};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (GetDlgCtrlID(child) != s->id) return TRUE;
        s->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Starts the program with `tail`, reads its source box once it waits for input, closes
// it and returns its exit code.
DWORD RunProgram(const std::wstring& tail, std::wstring& sourceBox) {
  const std::wstring program = QuenvarWindowTest::Backslashed(platform::FromUtf8(QUENVAR_PROGRAM));
  std::wstring commandLine = L"\"" + program + L"\" " + tail;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    ADD_FAILURE() << "cannot start " << QUENVAR_PROGRAM;
    return 0;
  }
  DWORD exitCode = 0;
  if (WaitForInputIdle(process.hProcess, 60000) == 0) {
    ProgramWindow found{process.dwProcessId};
    EnumWindows(FindProgramWindow, reinterpret_cast<LPARAM>(&found));
    EXPECT_NE(found.window, nullptr);
    if (found.window != nullptr) {
      wchar_t text[1024] = L"";
      SendMessageW(FindDescendant(found.window, IDC_SOURCE_PATH), WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
      sourceBox = text;
      PostMessageW(found.window, WM_CLOSE, 0, 0);
    }
  }
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the program did not end";
    TerminateProcess(process.hProcess, 99);
  }
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return exitCode;
}

using ProgramTest = QuenvarWindowTest;

TEST_F(ProgramTest, CommandLineTailIsOnePathAndCloseEndsWithExitCodeOne) {
  TempFolder folder;
  const std::wstring blanks = Backslashed(folder / L"My Photos");
  ASSERT_TRUE(platform::CreateFolderWithParents(blanks));
  const std::wstring file = blanks + L"\\a.jpg";
  ASSERT_TRUE(platform::WriteWholeFileAtomically(file, "not really a picture"));

  struct Case {
    std::wstring tail, shown;
  };
  for (const Case& c : {Case{file, blanks + L"\\"}, Case{blanks, blanks},
                        Case{L"\"" + blanks + L"\"", L"\"" + blanks + L"\""}, Case{L"", L""}}) {
    RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\" + kSettingsSubPath).c_str());
    std::wstring shown = L"<not read>";
    EXPECT_EQ(RunProgram(c.tail, shown), 1u) << c.tail;
    EXPECT_EQ(shown, c.shown) << c.tail;
    EXPECT_EQ(RegistryKey(kSettingsSubPath).ReadString(keys::SourcePath, L"<missing>"), c.shown) << c.tail;
  }
}

}  // namespace

// quenvar.exe itself, started as a separate process with a command-line tail: the tail
// reaches the source box as one unsplit path, and a normal close ends with exit code 1.
#include <windows.h>

#include <functional>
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

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
  text.resize(static_cast<size_t>(
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

// Starts the program with `tail` and, once it waits for input, hands its main window to
// `whileOpen`, then closes it and waits for it to end. Returns its exit code.
DWORD RunProgram(const std::wstring& tail, const std::function<void(HWND)>& whileOpen) {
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
      whileOpen(found.window);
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

// Starts the program with `tail`, reads its source box, closes it and returns its exit code.
DWORD RunProgram(const std::wstring& tail, std::wstring& sourceBox) {
  return RunProgram(tail, [&sourceBox](HWND window) { sourceBox = WindowText(FindDescendant(window, IDC_SOURCE_PATH)); });
}

// Waits (at most a minute) until `done` holds; false when it does not.
bool WaitUntil(const std::function<bool()>& done) {
  for (int waited = 0; waited < 60000; waited += 20) {
    if (done()) return true;
    Sleep(20);
  }
  return done();
}

// Settings for a run of the program: from `source` into `destination` as PNG files, the
// destination not opened afterwards.
void StoreRun(const std::wstring& source, const std::wstring& destination) {
  RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\" + kSettingsSubPath).c_str());
  RegistryKey key(kSettingsSubPath);
  ASSERT_TRUE(key.WriteString(keys::SourcePath, source));
  ASSERT_TRUE(key.WriteString(keys::DestPath, destination));
  ASSERT_TRUE(key.WriteDword(keys::Format, 4));  // "PNG files"
  ASSERT_TRUE(key.WriteDword(keys::NavigateAfterConversion, 0));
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

TEST_F(ProgramTest, PathNestedPastThreeHundredCharactersIsShownAndConverted) {
  TempFolder folder;
  std::wstring deep = Backslashed(folder.Path());
  while (deep.size() < 300) deep += L"\\Caf\u00e9 \u65e5\u672c " + std::wstring(40, L'd');
  ASSERT_TRUE(platform::CreateFolderWithParents(deep));
  ASSERT_TRUE(platform::WriteWholeFileAtomically(deep + L"\\\u00e9t\u00e9.bmp", SampleBmp(12, 8, 1)));
  const std::wstring output = deep + L"\\out";
  StoreRun(L"C:\\Stored", output);

  std::wstring shown;
  const DWORD exitCode = RunProgram(deep + L"\\\u00e9t\u00e9.bmp", [&shown](HWND window) {
    shown = WindowText(FindDescendant(window, IDC_SOURCE_PATH));
    HWND convert = FindDescendant(window, IDC_CONVERT);
    SendMessageW(convert, BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitUntil([convert] { return IsWindowEnabled(convert) != FALSE; })) << "the run did not end";
  });
  EXPECT_EQ(exitCode, 1u);
  EXPECT_EQ(shown, deep + L"\\");
  std::string written;
  ASSERT_TRUE(platform::ReadWholeFile(output + L"\\\u00e9t\u00e9.png", written));
  EXPECT_EQ(written.substr(1, 3), "PNG");
}

}  // namespace

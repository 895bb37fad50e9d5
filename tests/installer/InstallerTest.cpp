// Quenvar-setup.exe run silently the way a deployment tool runs it, in a Wine prefix of
// its own: what it installs and registers, the installed extension started through COM as
// Explorer starts it, and the silent uninstall taken from the uninstall entry.
#include <gtest/gtest.h>
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <tlhelp32.h>
#include <wrl/client.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DialogCloser.h"
#include "DovrelleLibrary.h"
#include "FileDropObject.h"
#include "ProgramStartRecord.h"
#include "Utf8Text.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr wchar_t kProgramKey[] = L"Software\\Tellbrook\\Quenvar";
constexpr wchar_t kPublisherKey[] = L"Software\\Tellbrook";
constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quenvar";
constexpr wchar_t kSavedSetting[] = L"SourcePath";
constexpr wchar_t kSavedSource[] = L"C:\\Photos";
const wchar_t* const kInstalledFiles[] = {L"quenvar.exe", L"quenvar-cli.exe", L"Dovrelle.dll", L"uninstall.exe"};
const std::wstring kClassKey = std::wstring(L"CLSID\\") + kOpenQuenvarClassIdText;
const std::wstring kHandlerKeys[] = {
    L"*\\ShellEx\\ContextMenuHandlers\\OpenQuenvar",
    L"Folder\\ShellEx\\ContextMenuHandlers\\OpenQuenvar",
    L"Directory\\Background\\ShellEx\\ContextMenuHandlers\\OpenQuenvar",
};
// Installing and uninstalling take seconds; a hung one fails the test instead of the run.
constexpr DWORD kRunTimeoutMs = 5 * 60 * 1000;

// A string value; `exists` is false when the key or the value is missing.
struct StringValue {
  bool exists = false;
  std::wstring text;
};

StringValue ReadString(HKEY root, const std::wstring& key, const wchar_t* name) {
  wchar_t data[1024] = {};
  DWORD bytes = sizeof(data);
  StringValue value;
  value.exists = RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &bytes) == ERROR_SUCCESS;
  if (value.exists) value.text = data;
  return value;
}

bool KeyExists(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

void WriteSavedSetting() {
  const auto bytes = static_cast<DWORD>((std::wstring(kSavedSource).size() + 1) * sizeof(wchar_t));
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kProgramKey, kSavedSetting, REG_SZ, kSavedSource, bytes), ERROR_SUCCESS);
}

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SHGetKnownFolderPath(id, 0, nullptr, &path) == S_OK) folder = path;
  CoTaskMemFree(path);
  return folder;
}

std::wstring ShortcutPath() { return KnownFolder(FOLDERID_CommonPrograms) + L"\\Quenvar.lnk"; }

bool SamePath(const std::wstring& left, const std::wstring& right) { return _wcsicmp(left.c_str(), right.c_str()) == 0; }

// A single-threaded COM apartment for one scope; ending it unloads the libraries COM loaded,
// so the uninstaller can delete them.
class ComApartment {
 public:
  ComApartment() : result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(result)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  bool IsReady() const { return SUCCEEDED(result); }

 private:
  HRESULT result;
};

// Runs a command line and waits until it and every process it started have ended: the
// uninstaller hands its work to a copy of itself in the temporary folder and ends at once.
// Answers false when it cannot be started or does not end in time; `exitCode` is that of
// the process started.
bool RunToCompletion(std::wstring commandLine, DWORD& exitCode) {
  // Wine starts its desktop process on first use. Started from inside the job, it would
  // stay in it for as long as this test uses the desktop, and the job would never end.
  GetDesktopWindow();
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  JOBOBJECT_ASSOCIATE_COMPLETION_PORT association = {job, port};
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  bool ended = job != nullptr && port != nullptr &&
               SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &association,
                                       sizeof(association)) &&
               CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                              nullptr, &startup, &process);
  if (ended) {
    ended = AssignProcessToJobObject(job, process.hProcess) && ResumeThread(process.hThread) != static_cast<DWORD>(-1);
    if (!ended) TerminateProcess(process.hProcess, 1);
    DWORD message = 0;
    ULONG_PTR key = 0;
    LPOVERLAPPED detail = nullptr;
    while (ended && message != JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO)
      ended = GetQueuedCompletionStatus(port, &message, &key, &detail, kRunTimeoutMs);
    if (!ended) TerminateJobObject(job, 1);
    WaitForSingleObject(process.hProcess, kRunTimeoutMs);
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  if (port != nullptr) CloseHandle(port);
  if (job != nullptr) CloseHandle(job);
  return ended;
}

// Waits for every running process with that file name to end.
void WaitUntilEnded(const wchar_t* fileName) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, fileName) != 0) continue;
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID);
    if (process == nullptr) continue;
    WaitForSingleObject(process, kRunTimeoutMs);
    CloseHandle(process);
  }
  CloseHandle(snapshot);
}

class Installer : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t path[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"QUENVAR_SETUP", path, MAX_PATH), 0u) << "the setup program's path";
    setup = path;
    ASSERT_TRUE(std::filesystem::exists(setup)) << Utf8(setup);
    WriteSavedSetting();
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kPublisherKey); }

  // Runs the setup silently, into `folder` unless it is empty.
  void Install(const std::wstring& folder) {
    std::wstring commandLine = L"\"" + setup + L"\" /S";
    if (!folder.empty()) commandLine += L" /D=" + folder;  // NSIS wants it last and unquoted
    DWORD exitCode = 1;
    ASSERT_TRUE(RunToCompletion(commandLine, exitCode));
    ASSERT_EQ(exitCode, 0u);
  }

  // Runs the uninstaller the way the system does: the entry's quiet command line.
  void Uninstall(const std::wstring& options = {}) {
    const StringValue quiet = ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, L"QuietUninstallString");
    ASSERT_TRUE(quiet.exists);
    DWORD exitCode = 1;
    ASSERT_TRUE(RunToCompletion(quiet.text + options, exitCode)) << Utf8(quiet.text);
    ASSERT_EQ(exitCode, 0u);
  }

  std::wstring setup;
};

void ExpectInstalledIn(const std::wstring& folder) {
  for (const wchar_t* file : kInstalledFiles)
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + L"\\" + file)) << Utf8(file);

  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kProgramKey, nullptr).text, folder) << "the program folder";
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kProgramKey, kSavedSetting).text, kSavedSource) << "settings untouched";

  const StringValue server = ReadString(HKEY_CLASSES_ROOT, kClassKey + L"\\InprocServer32", nullptr);
  EXPECT_TRUE(SamePath(server.text, folder + L"\\Dovrelle.dll")) << Utf8(server.text);
  EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, kClassKey + L"\\InprocServer32", L"ThreadingModel").text, L"Apartment");
  for (const std::wstring& handlerKey : kHandlerKeys)
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, handlerKey, nullptr).text, kOpenQuenvarClassIdText) << Utf8(handlerKey);

  const std::wstring uninstaller = L"\"" + folder + L"\\uninstall.exe\"";
  struct Entry {
    const wchar_t* name;
    std::wstring value;
  };
  const Entry entries[] = {
      {L"DisplayName", L"Quenvar"},
      {L"DisplayVersion", L"3.4"},
      {L"Publisher", L"Tellbrook"},
      {L"UninstallString", uninstaller},
      {L"QuietUninstallString", uninstaller + L" /S"},
      {L"InstallLocation", folder},
  };
  for (const Entry& entry : entries)
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, entry.name).text, entry.value) << Utf8(entry.name);

  ComApartment apartment;
  ASSERT_TRUE(apartment.IsReady());
  ComPtr<IShellLinkW> shortcut;
  ComPtr<IPersistFile> shortcutFile;
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&shortcut)), S_OK);
  ASSERT_EQ(shortcut.As(&shortcutFile), S_OK);
  ASSERT_EQ(shortcutFile->Load(ShortcutPath().c_str(), STGM_READ), S_OK) << "the Start-menu shortcut";
  wchar_t target[MAX_PATH] = {};
  ASSERT_EQ(shortcut->GetPath(target, MAX_PATH, nullptr, 0), S_OK);
  EXPECT_TRUE(SamePath(target, folder + L"\\quenvar.exe")) << Utf8(target);
}

// Everything the installation made is gone; the saved settings stay.
void ExpectUninstalledFrom(const std::wstring& folder) {
  EXPECT_FALSE(std::filesystem::exists(folder)) << Utf8(folder);
  EXPECT_FALSE(std::filesystem::exists(ShortcutPath()));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey));
  for (const std::wstring& handlerKey : kHandlerKeys) EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, handlerKey));
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"*\\ShellEx\\ContextMenuHandlers")) << "shared keys stay";
  EXPECT_FALSE(ReadString(HKEY_CURRENT_USER, kProgramKey, nullptr).exists) << "the program folder goes";
}

// Picks "Open Quenvar Here..." on a picture as Explorer would: the handler is created
// through its registration, hence from the installed library. A stand-in put in place of
// the installed quenvar.exe records how it was started.
void ExpectExtensionStartsInstalledProgram(const std::wstring& folder) {
  ASSERT_TRUE(CopyFileW((TestProgramFolder() + L"\\dovrelle_program_recorder.exe").c_str(),
                        (folder + L"\\quenvar.exe").c_str(), FALSE));
  const std::filesystem::path photos = std::filesystem::temp_directory_path() / L"Holiday photos";
  std::filesystem::create_directories(photos);
  const std::filesystem::path picture = photos / L"beach at noon.jpg";
  std::ofstream(picture) << "picture";

  HANDLE started = CreateEventW(nullptr, TRUE, FALSE, kProgramStartedEventName);
  ASSERT_NE(started, nullptr);
  {
    ComApartment apartment;
    ASSERT_TRUE(apartment.IsReady());
    ComPtr<IContextMenu> handler;
    ASSERT_EQ(CoCreateInstance(kOpenQuenvarClassId, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&handler)), S_OK);
    ComPtr<IShellExtInit> init;
    ASSERT_EQ(handler.As(&init), S_OK);
    FileDropObject selection({picture.wstring()});
    ASSERT_EQ(init->Initialize(nullptr, &selection, nullptr), S_OK);
    HMENU menu = CreatePopupMenu();
    EXPECT_EQ(handler->QueryContextMenu(menu, 0, 1, 100, CMF_NORMAL), MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1));
    DestroyMenu(menu);

    DialogCloser closer;  // a "cannot be found" message would otherwise wait for a click
    CMINVOKECOMMANDINFO invocation = {};
    invocation.cbSize = sizeof(invocation);
    invocation.lpVerb = MAKEINTRESOURCEA(0);
    invocation.nShow = SW_SHOWNORMAL;
    EXPECT_EQ(handler->InvokeCommand(&invocation), S_OK);
    EXPECT_TRUE(closer.Dialogs().empty()) << "the installed program was not found";
  }
  const DWORD wait = WaitForSingleObject(started, 60000);
  CloseHandle(started);
  ASSERT_EQ(wait, static_cast<DWORD>(WAIT_OBJECT_0)) << "the program did not start";
  // It signals just before it ends; until then its file and working folder are in use.
  WaitUntilEnded(L"quenvar.exe");

  ProgramStart start;
  ASSERT_TRUE(ReadProgramStart(folder, start));
  DeleteFileW((folder + L"\\" + kProgramStartRecordName).c_str());
  EXPECT_EQ(CommandTail(start.commandLine), picture.wstring()) << Utf8(start.commandLine);
  EXPECT_NE(start.commandLine.find(folder), std::wstring::npos) << Utf8(start.commandLine);
  std::error_code ignored;
  std::filesystem::remove_all(photos, ignored);
}

TEST_F(Installer, SilentInstallIntoAChosenFolderAndSilentUninstall) {
  const std::wstring folder = KnownFolder(FOLDERID_ProgramFilesX64) + L"\\Tellbrook Quenvar";
  ASSERT_NO_FATAL_FAILURE(Install(folder));
  ExpectInstalledIn(folder);
  ExpectExtensionStartsInstalledProgram(folder);

  ASSERT_NO_FATAL_FAILURE(Uninstall());
  ExpectUninstalledFrom(folder);
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kProgramKey, kSavedSetting).text, kSavedSource) << "settings kept";
}

TEST_F(Installer, DefaultFolderAndUninstallThatRemovesTheSettings) {
  const std::wstring folder = KnownFolder(FOLDERID_ProgramFilesX64) + L"\\Quenvar";
  ASSERT_NO_FATAL_FAILURE(Install({}));
  ExpectInstalledIn(folder);

  ASSERT_NO_FATAL_FAILURE(Uninstall(L" /REMOVESETTINGS"));
  ExpectUninstalledFrom(folder);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kProgramKey));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kPublisherKey)) << "nothing else of the publisher was there";
}

}  // namespace

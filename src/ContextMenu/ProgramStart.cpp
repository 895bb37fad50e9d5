#include "ContextMenu/ProgramStart.h"

#include <shellapi.h>

#include <vector>

#include "ContextMenu/RegistryKey.h"

namespace dovrelle {
namespace {

constexpr wchar_t kProgramKey[] = L"Software\\Tellbrook\\Quenvar";
constexpr wchar_t kProgramFile[] = L"//quenvar.exe";
constexpr wchar_t kMissingProgramText[] =
    L"Path to the Quenvar cannot be found. Please, reinstall to fix this problem.";
constexpr wchar_t kMissingProgramCaption[] = L"Error";

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

std::wstring ReadProgramFolder() {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kProgramKey, 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) return {};
  const RegistryKey key(handle);
  DWORD type = REG_NONE;
  DWORD bytes = 0;
  if (RegQueryValueExW(key.get(), nullptr, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || !IsStringType(type))
    return {};
  // One spare character so that a value stored without its terminator still ends inside.
  std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>((text.size() - 1) * sizeof(wchar_t));
  if (RegQueryValueExW(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) !=
          ERROR_SUCCESS ||
      !IsStringType(type))
    return {};
  return std::wstring(text.data());  // up to the first terminator: a multi-string's first string
}

std::wstring WorkingFolderOf(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return path;
  const size_t separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return {};
  // A file at the top of a drive lives in the drive's root, "C:\".
  if (separator == 2 && path[1] == L':') return path.substr(0, 3);
  return path.substr(0, separator);
}

namespace {

// The installed program, or empty (and the user told so) when it is not there.
std::wstring FindProgram() {
  const std::wstring folder = ReadProgramFolder();
  const std::wstring program = folder + kProgramFile;
  // Without a folder the name alone would read as a network path ("\\quenvar.exe"): the
  // program is simply not installed.
  if (folder.empty() || !Exists(program)) {
    MessageBoxW(nullptr, kMissingProgramText, kMissingProgramCaption, MB_OK);
    return {};
  }
  return program;
}

bool StartProgram(const std::wstring& program, const std::wstring& tail, const std::wstring& workingFolder) {
  SHELLEXECUTEINFOW start{};
  start.cbSize = sizeof(start);
  start.lpFile = program.c_str();
  start.lpParameters = tail.c_str();
  // A program cannot start in a folder as long as MAX_PATH: it then starts where this one is.
  start.lpDirectory = workingFolder.empty() || workingFolder.size() >= MAX_PATH - 1 ? nullptr : workingFolder.c_str();
  start.nShow = SW_SHOW;
  return ShellExecuteExW(&start) != FALSE;
}

// Creates a new response file in the temporary folder and writes `lines` into it; empty
// when that fails.
std::wstring WriteResponseFile(const std::vector<std::wstring>& lines) {
  wchar_t temporary[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  if (length == 0 || length > MAX_PATH) return {};
  std::wstring text = L"\xFEFF";
  for (const std::wstring& line : lines) text += line + L"\r\n";
  const auto bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  // A name no other start uses: the process, the clock and a count, created only if new.
  static volatile LONG count = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t name[64] = {};
    wsprintfW(name, L"quenvar-%lx-%lx-%lx.txt", GetCurrentProcessId(), GetTickCount(),
              static_cast<unsigned long>(InterlockedIncrement(&count)));
    const std::wstring path = std::wstring(temporary, length) + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return {};
    }
    DWORD written = 0;
    const bool complete = WriteFile(file, text.data(), bytes, &written, nullptr) && written == bytes;
    CloseHandle(file);
    if (complete) return path;
    DeleteFileW(path.c_str());
    return {};
  }
  return {};
}

}  // namespace

HRESULT StartQuenvar(const std::wstring& path) {
  const std::wstring program = FindProgram();
  if (program.empty()) return S_OK;
  // The whole tail, unquoted: the program takes it as one path.
  return StartProgram(program, path, WorkingFolderOf(path)) ? S_OK : E_INVALIDARG;
}

HRESULT StartPresetConversion(const std::wstring& presetName, const std::vector<std::wstring>& paths) {
  if (paths.empty()) return E_INVALIDARG;
  const std::wstring program = FindProgram();
  if (program.empty()) return S_OK;
  std::vector<std::wstring> lines{presetName};
  lines.insert(lines.end(), paths.begin(), paths.end());
  const std::wstring responseFile = WriteResponseFile(lines);
  if (responseFile.empty()) return E_FAIL;
  if (StartProgram(program, L"/preset @\"" + responseFile + L"\"", WorkingFolderOf(paths.front()))) return S_OK;
  DeleteFileW(responseFile.c_str());
  return E_INVALIDARG;
}

}  // namespace dovrelle

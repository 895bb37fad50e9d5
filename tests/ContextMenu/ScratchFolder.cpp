/*
 * Makes the files, folders and registry value a test needs and puts things back afterwards.
 * ScratchFolder runs RemoveTree at both ends of its life, and ProgramFolderValue saves the default
 * value on construction and restores it on destruction.
 */
#include "ScratchFolder.h"

#include <filesystem>

bool WriteFileText(const std::wstring& path, const std::string& text) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // A write that stops short counts as a failure too.
  const bool complete =
      WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
  CloseHandle(file);
  return complete;
}

void RemoveTree(const std::wstring& folder) {
  // The prefix switches off path normalisation, so `folder` must be absolute and use backslashes.
  // The recursion passes the plain path, as each level adds the prefix itself.
  const std::wstring extended = L"\\\\?\\" + folder;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((extended + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      // Following these two would recurse into the same folder or climb to its parent.
      if (name == L"." || name == L"..") continue;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(folder + L"\\" + name);
      } else {
        DeleteFileW((extended + L"\\" + name).c_str());
      }
    } while (FindNextFileW(search, &entry));
    // An open search handle would keep the folder from being removed below.
    FindClose(search);
  }
  RemoveDirectoryW(extended.c_str());
}

std::wstring MakeDeepFolder(const std::wstring& base) {
  std::wstring folder = base;
  // Each round adds 6 + 40 = 46 characters and one level, as CreateDirectoryW makes only the last
  // folder of a path: a base of 50 ends at 326 after six rounds.
  while (folder.size() < 300) {
    folder += L"\\Caf\u00e9 " + std::wstring(40, L'd');
    CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr);
  }
  return folder;
}

ScratchFolder::ScratchFolder() {
  wchar_t temporary[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temporary);
  // The process ID keeps parallel test runs apart, but two objects alive in one process would
  // share the folder.
  path = std::wstring(temporary) + L"Dovrelle test " + std::to_wstring(GetCurrentProcessId());
  RemoveTree(path);
  std::filesystem::create_directories(path);
}

ScratchFolder::~ScratchFolder() { RemoveTree(path); }

ProgramFolderValue::ProgramFolderValue() {
  RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Tellbrook\\Quenvar", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                  &key, nullptr);
  DWORD bytes = 0;
  // The first query gives only type and size; the second fetches the raw bytes, so a value of any
  // type can be restored.
  existed = RegQueryValueExW(key, nullptr, nullptr, &savedType, nullptr, &bytes) == ERROR_SUCCESS;
  saved.resize(bytes);
  if (existed) RegQueryValueExW(key, nullptr, nullptr, &savedType, reinterpret_cast<BYTE*>(saved.data()), &bytes);
}

ProgramFolderValue::~ProgramFolderValue() {
  if (existed)
    RegSetValueExW(key, nullptr, 0, savedType, reinterpret_cast<const BYTE*>(saved.data()),
                   static_cast<DWORD>(saved.size()));
  else
    RegDeleteValueW(key, nullptr);
  RegCloseKey(key);
}

void ProgramFolderValue::Set(DWORD type, const void* data, size_t bytes) {
  RegSetValueExW(key, nullptr, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(bytes));
}

void ProgramFolderValue::Remove() { RegDeleteValueW(key, nullptr); }

#pragma once
#include <windows.h>

#include <string>

// Files and folders a test makes and deletes again.

// Writes `text` as the whole file; false when it cannot.
bool WriteFileText(const std::wstring& path, const std::string& text);

// Deletes a folder with everything in it, at any depth: through the "\\?\" form, which
// takes paths of any length.
void RemoveTree(const std::wstring& folder);

// A folder below `base`, nested past 300 characters with names outside ASCII, made through
// the "\\?\" form.
std::wstring MakeDeepFolder(const std::wstring& base);

// A fresh folder under the temporary folder, deleted with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::wstring path;
};

// The default value of HKEY_CURRENT_USER\Software\Tellbrook\Quenvar (the program's folder),
// changed for one test and put back afterwards as it was.
class ProgramFolderValue {
 public:
  ProgramFolderValue();
  ~ProgramFolderValue();
  ProgramFolderValue(const ProgramFolderValue&) = delete;
  ProgramFolderValue& operator=(const ProgramFolderValue&) = delete;

  void Set(DWORD type, const void* data, size_t bytes);
  void SetFolder(const std::wstring& folder) { Set(REG_SZ, folder.c_str(), (folder.size() + 1) * sizeof(wchar_t)); }
  void Remove();

 private:
  HKEY key = nullptr;
  bool existed = false;
  DWORD savedType = REG_NONE;
  std::string saved;
};

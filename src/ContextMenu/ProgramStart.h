#pragma once
#include <windows.h>

#include <string>

// Starting the Quenvar program on a chosen path. The extension shares no code with the
// program: it finds it through the folder the installation wrote into the registry.
namespace dovrelle {

// The program's folder: the default value of HKEY_CURRENT_USER\Software\Tellbrook\Quenvar
// when it is a string (plain, expandable or multi-string, taken as it stands); empty when the
// key or the value is missing or of another kind.
std::wstring ReadProgramFolder();

// The folder the program starts in: `path` itself when it is a folder, else its parent.
std::wstring WorkingFolderOf(const std::wstring& path);

// Starts folder + "//quenvar.exe" through the shell with `path` as the whole command-line
// tail. When the program is not there, says so in a message box and still answers S_OK;
// E_INVALIDARG when the shell cannot start it.
HRESULT StartQuenvar(const std::wstring& path);

}  // namespace dovrelle

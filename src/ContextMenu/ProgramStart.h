#pragma once
#include <windows.h>

#include <string>
#include <vector>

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

// Starts the program to convert `paths` (files and folders) with the saved preset
// `presetName`. The selection may be far longer than a command line, and a name may hold
// quotes, so both go into a response file in the user's temporary folder, "quenvar-*.txt":
// UTF-16 with its byte order mark, the preset name on the first line and one path on each
// line after it, every line ending in CR LF. The tail is then
//   /preset @"<response file>"
// and the program deletes the file once it has read it. The file is removed again when
// the program cannot be started; a missing program is reported as by StartQuenvar.
HRESULT StartPresetConversion(const std::wstring& presetName, const std::vector<std::wstring>& paths);

}  // namespace dovrelle

#pragma once
// The command line with which the Explorer extension asks for a conversion with a saved
// preset:
//   /preset @"<response file>"
// (a response file whose path holds no blank may also come unquoted).
// The response file (UTF-16 with its byte order mark, lines ending in CR LF) holds the
// preset's name on its first line and one selected file or folder per line after it.
// The extension writes it into the user's temporary folder as "quenvar-*.txt"; such a
// file is deleted once it has been read. Any other file is read and left alone, so that
// the command line cannot be used to delete files elsewhere.
#include <string>
#include <vector>

struct PresetRequest {
  std::wstring presetName;
  std::vector<std::wstring> paths;
};

enum class PresetCommand {
  None,        // not this form: the tail is the one path of the window (Open Quenvar Here)
  Unreadable,  // this form, but the response file is missing or holds no preset name
  Read,
};

PresetCommand ParsePresetCommand(const std::wstring& tail, PresetRequest& request);

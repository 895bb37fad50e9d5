/*
 * Turns the tail of a command line into a preset request. ParsePresetCommand checks the prefix,
 * strips the quotes and reads the named file; Lines splits it, the first line becoming the
 * preset's name and the rest the paths. IsOwnResponseFile decides whether the file is deleted
 * after reading.
 */
#include "ui/preset/PresetRequest.h"

#include <windows.h>

#include "platform/Files.h"

namespace {

constexpr wchar_t kPrefix[] = L"/preset @";
constexpr wchar_t kOwnFilePrefix[] = L"quenvar-";
constexpr wchar_t kOwnFileSuffix[] = L".txt";

// Ignores case. The length test comes first, or the pointer below would start before the text.
bool EndsWith(const std::wstring& text, const std::wstring& end) {
  return text.size() >= end.size() && CompareStringOrdinal(text.c_str() + text.size() - end.size(),
                                                           static_cast<int>(end.size()), end.c_str(),
                                                           static_cast<int>(end.size()), TRUE) == CSTR_EQUAL;
}

// A response file the extension wrote: directly in the temporary folder, named quenvar-*.txt.
bool IsOwnResponseFile(const std::wstring& path) {
  wchar_t temporary[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  // A buffer that is too small also gives a length, the one needed, so anything above MAX_PATH is
  // a failure.
  if (length == 0 || length > MAX_PATH) return false;
  const std::wstring folder(temporary, length);
  const std::wstring prefix = folder + kOwnFilePrefix;
  // Nothing after the prefix may be a separator: "quenvar-a\b.txt" lies in a subfolder and is
  // refused.
  return path.size() > prefix.size() &&
         CompareStringOrdinal(path.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                              static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL &&
         path.find_first_of(L"\\/", prefix.size()) == std::wstring::npos && EndsWith(path, kOwnFileSuffix);
}

// The file's lines, without the byte order mark and the line ends; empty lines are dropped.
std::vector<std::wstring> Lines(const std::string& bytes) {
  // An odd last byte is dropped: 5 bytes give 2 characters.
  std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<wchar_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
  if (!text.empty() && text.front() == L'\xFEFF') text.erase(0, 1);
  std::vector<std::wstring> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    // CR LF is cut at both characters; the empty piece between them is skipped here.
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

PresetCommand ParsePresetCommand(const std::wstring& tail, PresetRequest& request) {
  if (!tail.starts_with(kPrefix)) return PresetCommand::None;
  std::wstring file = tail.substr(std::size(kPrefix) - 1);
  // The extension quotes the file; by hand, a name without blanks may come unquoted.
  if (file.size() >= 2 && file.front() == L'"' && file.back() == L'"') file = file.substr(1, file.size() - 2);
  if (file.empty() || file.find(L'"') != std::wstring::npos) return PresetCommand::None;
  std::string bytes;
  const bool read = platform::ReadWholeFile(file, bytes);
  // Done before the lines are looked at, so an own file without a preset name goes too.
  if (read && IsOwnResponseFile(file)) platform::RemoveFile(file);
  if (!read) return PresetCommand::Unreadable;
  std::vector<std::wstring> lines = Lines(bytes);
  if (lines.empty()) return PresetCommand::Unreadable;
  request.presetName = lines.front();
  request.paths.assign(lines.begin() + 1, lines.end());
  return PresetCommand::Read;
}

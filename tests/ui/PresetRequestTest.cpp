// The command line with which Explorer asks for a conversion with a saved preset, and its
// response file: what is read, and which files are deleted after reading.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/Files.h"
#include "ui/preset/PresetRequest.h"

namespace {

std::wstring TemporaryFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, folder);
  return folder;
}

// UTF-16 little-endian, with the byte order mark when asked.
void WriteUtf16(const std::wstring& path, const std::wstring& text, bool byteOrderMark = true) {
  std::string bytes;
  for (wchar_t c : (byteOrderMark ? L"\xFEFF" : L"") + text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  ASSERT_TRUE(platform::WriteWholeFileAtomically(path, bytes));
}

TEST(PresetRequest, ResponseFileGivesThePresetAndTheSelection) {
  const std::wstring own = TemporaryFolder() + L"quenvar-test-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
  WriteUtf16(own, L"Print \"A4\" & more\r\nC:\\Photos\\beach at noon.jpg\r\n\r\nC:\\Caf\u00e9 \u65e5\u672c\r\n");
  PresetRequest request;
  ASSERT_EQ(ParsePresetCommand(L"/preset @\"" + own + L"\"", request), PresetCommand::Read);
  EXPECT_EQ(request.presetName, L"Print \"A4\" & more");
  EXPECT_EQ(request.paths, (std::vector<std::wstring>{L"C:\\Photos\\beach at noon.jpg", L"C:\\Caf\u00e9 \u65e5\u672c"}));
  EXPECT_FALSE(platform::FileExists(own)) << "the extension's file is deleted once read";

  // A file anywhere else is read and left alone; without quotes and without a byte order
  // mark it is read the same way.
  const std::wstring folder = TemporaryFolder() + L"quenvar-keep-" + std::to_wstring(GetCurrentProcessId());
  ASSERT_TRUE(platform::CreateFolderWithParents(folder));
  const std::wstring foreign = folder + L"\\quenvar-list.txt";
  WriteUtf16(foreign, L"Web\nC:\\a.jpg", false);
  request = {};
  ASSERT_EQ(ParsePresetCommand(L"/preset @" + foreign, request), PresetCommand::Read);
  EXPECT_EQ(request.presetName, L"Web");
  EXPECT_EQ(request.paths, std::vector<std::wstring>{L"C:\\a.jpg"});
  EXPECT_TRUE(platform::FileExists(foreign));
  platform::RemoveFile(foreign);
  RemoveDirectoryW(folder.c_str());
}

TEST(PresetRequest, OtherTailsAreNotThisForm) {
  const std::wstring missing = TemporaryFolder() + L"quenvar-missing.txt";
  const std::wstring empty = TemporaryFolder() + L"quenvar-empty-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
  WriteUtf16(empty, L"\r\n");
  struct Case {
    const char* name;
    std::wstring tail;
    PresetCommand expected;
  };
  const Case cases[] = {
      {"a path for the window", L"C:\\My Photos", PresetCommand::None},
      {"nothing", L"", PresetCommand::None},
      {"no file", L"/preset @", PresetCommand::None},
      {"a quote inside the name", L"/preset @\"C:\\a\"b.txt\"", PresetCommand::None},
      {"a missing file", L"/preset @\"" + missing + L"\"", PresetCommand::Unreadable},
      {"a file without a preset name", L"/preset @\"" + empty + L"\"", PresetCommand::Unreadable},
  };
  for (const Case& test : cases) {
    PresetRequest request;
    EXPECT_EQ(ParsePresetCommand(test.tail, request), test.expected) << test.name;
  }
}

}  // namespace

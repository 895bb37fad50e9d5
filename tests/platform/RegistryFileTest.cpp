/*
 * Checks the text form of registry values in both directions. Values are built by hand with Bytes
 * and Text, written in the registry-export syntax, parsed back and compared by type and raw bytes.
 * The single-key parser drops lines it cannot read and keeps the rest, while the several-key
 * parser gives up with an error that names the line. One assertion ties the two writers together
 * by requiring the same text for a lone key.
 */
#include "platform/RegistryFile.h"

#include <gtest/gtest.h>

#include "platform/Strings.h"

namespace {

platform::RegistryValue Bytes(uint32_t type, std::vector<uint8_t> data) { return {type, std::move(data)}; }

// Builds REG_SZ data as raw bytes: UTF-16 units, low byte first, then a two-byte terminator. "A"
// gives 41 00 00 00, and an empty text gives 00 00, which is not the same as no data at all. Going
// through ToUtf16 keeps the bytes equal where wchar_t is four bytes wide.
platform::RegistryValue Text(const std::wstring& text) {
  platform::RegistryValue value{platform::kRegSz, {}};
  for (char16_t unit : platform::ToUtf16(text)) {
    value.data.push_back(static_cast<uint8_t>(unit & 0xFF));
    value.data.push_back(static_cast<uint8_t>(unit >> 8));
  }
  value.data.insert(value.data.end(), {0, 0});
  return value;
}

TEST(RegistryFile, EveryKindOfValueRoundTrips) {
  platform::RegistryValues values;
  values[L""] = Text(L"C:\\Program Files\\Quenvar");
  values[L"SourcePath"] = Text(L"C:\\Photos \"2024\"\\Caf\u00e9_\u65e5\u672c");
  values[L"Empty"] = Text(L"");
  values[L"Width"] = Bytes(platform::kRegDword, {0x64, 0, 0, 0});
  values[L"Negative"] = Bytes(platform::kRegDword, {0xFF, 0xFF, 0xFF, 0xFF});
  values[L"MainFrameWindowPlacement"] = Bytes(platform::kRegBinary, std::vector<uint8_t>(44, 0xAB));
  values[L"Multi"] = Bytes(platform::kRegMultiSz, {'a', 0, 0, 0, 0, 0});
  values[L"OddString"] = Bytes(platform::kRegSz, {'a', 0, 'b'});  // not well formed: kept byte for byte
  // A raw line break would cut a quoted entry in two in a format read line by line, yet the text
  // has to come back unchanged.
  values[L"LineBreak"] = Text(L"two\nlines");
  // Two bytes cannot fill a 32-bit number, so the type and both bytes have to survive without
  // being padded.
  values[L"ShortDword"] = Bytes(platform::kRegDword, {1, 2});
  values[L"name with \"quotes\" and \\"] = Text(L"x");

  const std::string text = platform::FormatRegistryFile(L"Software\\Tellbrook\\Quenvar", values);
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Tellbrook\\Quenvar]\n", 0), 0u);
  // The bytes 64 00 00 00 are one number stored low byte first, so the text shows 00000064.
  EXPECT_NE(text.find("\"Width\"=dword:00000064\n"), std::string::npos);
  EXPECT_NE(text.find("@=\"C:\\\\Program Files\\\\Quenvar\"\n"), std::string::npos);

  const platform::RegistryValues parsed = platform::ParseRegistryFile(text);
  // Equal sizes, together with every written name being found below, rule out extra values.
  ASSERT_EQ(parsed.size(), values.size());
  for (const auto& [name, value] : values) {
    ASSERT_TRUE(parsed.count(name)) << platform::ToUtf8(name);
    EXPECT_EQ(parsed.at(name).type, value.type) << platform::ToUtf8(name);
    EXPECT_EQ(parsed.at(name).data, value.data) << platform::ToUtf8(name);
  }
}

TEST(RegistryFile, DamagedLinesAreSkippedAndIntactOnesKept) {
  // Only Width, Blob and Typed are intact. Height has nine hex digits, more than 32 bits hold, and
  // the last line breaks off inside a name. Blob goes on after its trailing backslash, so both
  // lines make one value.
  const std::string text =
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Tellbrook\\Quenvar]\r\n"
      "\"Width\"=dword:00000200\r\n"
      "\"Broken\"=dword:zz\r\n"
      "\"Unclosed=\"x\"\r\n"
      "garbage line\r\n"
      "\"Height\"=dword:123456789\r\n"
      "\"Blob\"=hex:01,02,\\\r\n"
      "  03,04\r\n"
      "\"Typed\"=hex(2):41,00,00,00\r\n"
      "\"Trunc";
  const platform::RegistryValues parsed = platform::ParseRegistryFile(text);
  ASSERT_EQ(parsed.size(), 3u);
  EXPECT_EQ(parsed.at(L"Width").data, (std::vector<uint8_t>{0, 2, 0, 0}));
  EXPECT_EQ(parsed.at(L"Blob").data, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(parsed.at(L"Typed").type, platform::kRegExpandSz);
}

TEST(RegistryFile, AnExportOfSeveralKeysRoundTripsAndOneKeyIsAKeyFile) {
  // The first key name holds "]" itself, so only the last bracket of the line may close the key.
  // The last key has no values and must still come back.
  const std::vector<platform::RegistryKeyText> keys = {
      {L"Software\\Tellbrook\\Quenvar\\Presets\\Web ] [x]", {{L"Format", Bytes(platform::kRegDword, {16, 0, 0, 0})}}},
      {L"Software\\Tellbrook\\Quenvar\\Presets\\Caf\u00e9", {{L"DestPath", Text(L"C:\\Site \"new\"")},
                                                           {L"Blob", Bytes(platform::kRegBinary, std::vector<uint8_t>(90, 7))}}},
      {L"Software\\Tellbrook\\Quenvar\\Presets\\Empty", {}},
  };
  const std::string text = platform::FormatRegistryExport(keys);
  // rfind from position 0 can match only at the start, which makes this a prefix test. The final
  // "[" also fixes a single blank line between sections.
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n\n"
                       "[HKEY_CURRENT_USER\\Software\\Tellbrook\\Quenvar\\Presets\\Web ] [x]]\n"
                       "\"Format\"=dword:00000010\n\n[",
                       0),
            0u)
      << text;
  std::vector<platform::RegistryKeyText> parsed;
  std::wstring error;
  ASSERT_TRUE(platform::ParseRegistryExport(text, parsed, error)) << platform::ToUtf8(error);
  ASSERT_EQ(parsed.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(parsed[i].keyPath, keys[i].keyPath);
    EXPECT_EQ(parsed[i].values, keys[i].values);
  }
  EXPECT_EQ(platform::FormatRegistryExport({keys[1]}), platform::FormatRegistryFile(keys[1].keyPath, keys[1].values));
}

TEST(RegistryFile, AnExportMergesTheSectionsOfOneKeyAndTakesCommentsAndBlankLines) {
  const std::string text =
      "\n\nWindows Registry Editor Version 5.00\n"
      "; a comment\n"
      "[HKEY_CURRENT_USER\\Software\\A]\n"
      "\"One\"=dword:00000001\n"
      "[HKEY_CURRENT_USER\\Software\\B]\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\A]\n"
      "\"Two\"=hex:01,\\\n"
      "  02\n"
      "\"Three\"=oops\n";
  std::vector<platform::RegistryKeyText> parsed;
  std::wstring error;
  EXPECT_FALSE(platform::ParseRegistryExport(text, parsed, error));
  EXPECT_EQ(error, L"line 12: not a value in the export syntax") << "numbered as the file's lines, continued ones too";
  ASSERT_TRUE(platform::ParseRegistryExport(text.substr(0, text.rfind("\"Three")), parsed, error));
  ASSERT_EQ(parsed.size(), 2u);
  // The second section of A joins the first, so keys keep the order of their first appearance.
  EXPECT_EQ(parsed[0].keyPath, L"Software\\A");
  EXPECT_EQ(parsed[0].values.size(), 2u);
  EXPECT_EQ(parsed[0].values.at(L"Two").data, (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(parsed[1].keyPath, L"Software\\B");
  EXPECT_TRUE(parsed[1].values.empty());
}

}  // namespace

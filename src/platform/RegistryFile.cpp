/*
 * Turns registry values into export text and back. Reading goes from LogicalLines, which joins
 * continued lines, through ParseValueLine for the name to ParseData for the type and bytes;
 * writing goes through FormatValues, which takes a readable form where the data fits one and a hex
 * list otherwise. Both parsers share these helpers but treat bad input differently:
 * ParseRegistryFile passes over it, while ParseRegistryExport stops and reports the line. A new
 * form in FormatValues needs its match in ParseData, or what is written cannot be read again.
 */
#include "platform/RegistryFile.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/Strings.h"

namespace platform {
namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

// Puts a backslash before each backslash and quote, so C:\a becomes C:\\a. ReadQuoted undoes this
// by taking the character after a backslash as it is.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

// Reads a quoted string starting at text[pos] == '"'; leaves pos after the closing quote.
std::optional<std::string> ReadQuoted(std::string_view text, size_t& pos) {
  if (pos >= text.size() || text[pos] != '"') return std::nullopt;
  std::string out;
  for (size_t i = pos + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      // The escaped character is taken here, so an escaped quote does not reach the test below
      // that ends the string. pos moves only on success; text without a closing quote gives
      // nothing.
      out += text[++i];
    } else if (c == '"') {
      pos = i + 1;
      return out;
    } else {
      out += c;
    }
  }
  return std::nullopt;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each byte needs exactly two digits, with blanks allowed around the commas. Empty text gives an
// empty list, which is how a value without data reads back, and a comma after the last byte is
// accepted.
std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view text) {
  std::vector<uint8_t> bytes;
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  skipBlanks();
  while (i < text.size()) {
    if (i + 1 >= text.size()) return std::nullopt;
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    i += 2;
    skipBlanks();
    if (i == text.size()) break;
    if (text[i] != ',') return std::nullopt;
    ++i;
    skipBlanks();
  }
  return bytes;
}

std::optional<uint32_t> ParseDword(std::string_view text) {
  // Eight hex digits are the most that fit 32 bits, so the sum below cannot overflow. Shorter
  // numbers are fine: "64" gives 100.
  if (text.empty() || text.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

// Builds the bytes the registry holds for a string: UTF-16 units, low byte first, then a two-byte
// zero. "A" becomes 41 00 00 00, and an empty string still gives 00 00.
std::vector<uint8_t> StringData(const std::string& utf8) {
  const std::u16string units = ToUtf16(FromUtf8(utf8));
  std::vector<uint8_t> data;
  data.reserve(units.size() * 2 + 2);
  for (char16_t u : units) {
    data.push_back(static_cast<uint8_t>(u & 0xFF));
    data.push_back(static_cast<uint8_t>(u >> 8));
  }
  data.push_back(0);
  data.push_back(0);
  return data;
}

// The UTF-8 text of a REG_SZ value when it can be written as "..." and read back
// byte for byte: even length, one terminating zero at the end, no other zero, no
// line breaks.
std::optional<std::string> PlainStringText(const std::vector<uint8_t>& data) {
  if (data.size() < 2 || data.size() % 2 != 0) return std::nullopt;
  std::u16string units;
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  }
  if (units.back() != 0) return std::nullopt;
  units.pop_back();
  for (char16_t u : units) {
    if (u == 0 || u == '\r' || u == '\n') return std::nullopt;
  }
  std::string text = ToUtf8(FromUtf16(units));
  // Converting back and comparing catches units that the trip through UTF-8 would change; such
  // data is written as a hex list instead.
  if (StringData(text) != data) return std::nullopt;
  return text;
}

std::string HexList(const std::vector<uint8_t>& data) {
  std::string out;
  char byte[4];
  for (size_t i = 0; i < data.size(); ++i) {
    std::snprintf(byte, sizeof byte, i == 0 ? "%02x" : ",%02x", data[i]);
    out += byte;
  }
  return out;
}

std::optional<RegistryValue> ParseData(std::string_view text) {
  RegistryValue value;
  if (!text.empty() && text.front() == '"') {
    size_t pos = 0;
    auto str = ReadQuoted(text, pos);
    // Text left over after the closing quote makes the whole value invalid.
    if (!str || pos != text.size()) return std::nullopt;
    value.type = kRegSz;
    value.data = StringData(*str);
    return value;
  }
  if (text.starts_with("dword:")) {
    auto number = ParseDword(text.substr(6));
    if (!number) return std::nullopt;
    value.type = kRegDword;
    // The lowest byte goes first, as the registry stores it: dword:00000064 becomes 64 00 00 00.
    for (int k = 0; k < 4; ++k) value.data.push_back(static_cast<uint8_t>(*number >> (8 * k)));
    return value;
  }
  if (text.starts_with("hex:")) {
    value.type = kRegBinary;
    text.remove_prefix(4);
  } else if (text.starts_with("hex(")) {
    const size_t close = text.find("):");
    if (close == std::string_view::npos) return std::nullopt;
    // The type in the brackets is hexadecimal too, matching the %x in FormatValues. Type numbers
    // without a name in RegistryType are kept as they are.
    auto type = ParseDword(text.substr(4, close - 4));
    if (!type) return std::nullopt;
    value.type = *type;
    text.remove_prefix(close + 2);
  } else {
    return std::nullopt;
  }
  auto bytes = ParseHexBytes(text);
  if (!bytes) return std::nullopt;
  value.data = std::move(*bytes);
  return value;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// One line of the text after joining continued ones, with the number of its first line.
struct LogicalLine {
  std::string text;
  size_t number;
};

// Splits the text into logical lines: a hex list may go on over several lines, each
// but the last ending in a backslash.
std::vector<LogicalLine> LogicalLines(std::string_view text) {
  std::vector<LogicalLine> lines;
  std::string current;
  size_t currentNumber = 1;
  size_t number = 1;
  size_t start = 0;
  // The bound includes text.size(), so text ending in a line break yields one more empty line.
  // Empty lines are kept in the result, and the callers skip them.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line = Trim(text.substr(start, end - start));
    // Only hex lists are split this way: quoted strings end in '"', numbers in a digit.
    const bool continues = !line.empty() && line.back() == '\\';
    if (continues) line.remove_suffix(1);
    if (current.empty()) currentNumber = number;
    current += line;
    if (!continues) {
      lines.push_back({std::move(current), currentNumber});
      // A moved-from string has no specified content, so it is cleared before the next line is
      // added to it.
      current.clear();
    }
    start = end + 1;
    ++number;
  }
  if (!current.empty()) lines.push_back({std::move(current), currentNumber});
  return lines;
}

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

// A line `"name"=data` or `@=data`; nothing when it does not parse.
std::optional<std::pair<std::wstring, RegistryValue>> ParseValueLine(std::string_view line) {
  std::wstring name;
  size_t pos = 0;
  // The name stays empty for "@", which is how RegistryValues marks the default value.
  if (!line.empty() && line.front() == '@') {
    pos = 1;
  } else {
    auto quoted = ReadQuoted(line, pos);
    if (!quoted) return std::nullopt;
    name = FromUtf8(*quoted);
  }
  if (pos >= line.size() || line[pos] != '=') return std::nullopt;
  auto value = ParseData(Trim(line.substr(pos + 1)));
  if (!value) return std::nullopt;
  return std::pair{std::move(name), std::move(*value)};
}

constexpr std::string_view kCurrentUser = "HKEY_CURRENT_USER\\";

void FormatValues(const RegistryValues& values, std::string& out) {
  for (const auto& [name, value] : values) {
    out += name.empty() ? std::string("@") : "\"" + Escape(ToUtf8(name)) + "\"";
    out += '=';
    std::optional<std::string> plain;
    // Strings and numbers get their readable form only when the data fits it. A REG_SZ without its
    // terminating zero falls through to hex(1), and a REG_DWORD that is not four bytes long to
    // hex(4), so odd data keeps its exact bytes and type.
    if (value.type == kRegSz) plain = PlainStringText(value.data);
    if (plain) {
      out += "\"" + Escape(*plain) + "\"";
    } else if (value.type == kRegDword && value.data.size() == 4) {
      char number[16];
      // The top byte is widened to unsigned before the shift, since as an int it could reach the
      // sign bit.
      const uint32_t dword = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                             (static_cast<uint32_t>(value.data[3]) << 24);
      std::snprintf(number, sizeof number, "dword:%08x", dword);
      out += number;
    } else if (value.type == kRegBinary) {
      out += "hex:" + HexList(value.data);
    } else {
      char prefix[24];
      std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
      out += prefix + HexList(value.data);
    }
    out += '\n';
  }
}

// The UTF-8 form of a text that starts with the UTF-16LE byte-order mark, as the
// registry editor writes its exports; any other text as it is.
std::string AsUtf8(const std::string& text) {
  if (!text.starts_with("\xFF\xFE")) return text;
  std::u16string units;
  // Starts after the two bytes of the mark and takes whole units only, so an odd last byte is
  // dropped. The casts to uint8_t keep a signed char from spreading its sign into the other half.
  for (size_t i = 2; i + 1 < text.size(); i += 2) {
    units += static_cast<char16_t>(static_cast<uint8_t>(text[i]) | (static_cast<uint8_t>(text[i + 1]) << 8));
  }
  return ToUtf8(FromUtf16(units));
}

}  // namespace

RegistryValues ParseRegistryFile(const std::string& text) {
  RegistryValues values;
  for (const LogicalLine& line : LogicalLines(WithoutByteOrderMark(text))) {
    const std::string_view view = Trim(line.text);
    // Section lines are passed over without checking the key they name, because a key file holds
    // just one key. When a name appears twice, the later value wins.
    if (view.empty() || view.front() == ';' || view.front() == '[' || view == kHeader) continue;
    if (auto value = ParseValueLine(view)) values[value->first] = std::move(value->second);
  }
  return values;
}

// Clears keys first, but a failure further down leaves the sections read so far in it, so callers
// must go by the return value. error is set only on failure.
bool ParseRegistryExport(const std::string& text, std::vector<RegistryKeyText>& keys, std::wstring& error) {
  keys.clear();
  const std::string utf8 = AsUtf8(text);
  const std::vector<LogicalLine> lines = LogicalLines(WithoutByteOrderMark(utf8));
  auto line = lines.begin();
  while (line != lines.end() && line->text.empty()) ++line;
  if (line == lines.end() || line->text != kHeader) {
    error = L"not a registry export (its first line is not \"" + FromUtf8(kHeader) + L"\")";
    return false;
  }
  const auto fail = [&error](const LogicalLine& at, const std::wstring& problem) {
    error = L"line " + std::to_wstring(at.number) + L": " + problem;
    return false;
  };
  // The end iterator means that no key line has been seen yet. Later, section must be assigned
  // again from each insert, since a growing vector invalidates older iterators.
  auto section = keys.end();
  for (++line; line != lines.end(); ++line) {
    const std::string_view view = line->text;
    if (view.empty() || view.front() == ';') continue;
    if (view.front() == '[') {
      // The last bracket closes the line, so a key name may itself contain "]".
      const size_t close = view.rfind(']');
      if (close == std::string_view::npos || close + 1 != view.size()) return fail(*line, L"a key without its ']'");
      const std::string_view path = view.substr(1, close - 1);
      if (!path.starts_with(kCurrentUser)) return fail(*line, L"a key outside HKEY_CURRENT_USER");
      const std::wstring keyPath = FromUtf8(path.substr(kCurrentUser.size()));
      // Paths are compared exactly, so two spellings that differ in case give two sections. A
      // repeated key continues its earlier section, and a value given again replaces the earlier
      // one.
      section = std::find_if(keys.begin(), keys.end(), [&keyPath](const auto& key) { return key.keyPath == keyPath; });
      if (section == keys.end()) section = keys.insert(keys.end(), {keyPath, {}});
      continue;
    }
    auto value = ParseValueLine(view);
    if (!value) return fail(*line, L"not a value in the export syntax");
    if (section == keys.end()) return fail(*line, L"a value before the first key");
    section->values[value->first] = std::move(value->second);
  }
  return true;
}

std::string FormatRegistryFile(const std::wstring& keyPath, const RegistryValues& values) {
  return FormatRegistryExport({{keyPath, values}});
}

std::string FormatRegistryExport(const std::vector<RegistryKeyText>& keys) {
  std::string out(kHeader);
  out += '\n';
  for (const RegistryKeyText& key : keys) {
    out += "\n[" + std::string(kCurrentUser) + ToUtf8(key.keyPath) + "]\n";
    FormatValues(key.values, out);
  }
  return out;
}

}  // namespace platform

#include "imaging/formats/png/PngMetadata.h"

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/metadata/IptcRecords.h"

namespace codecs {
namespace {

constexpr char kXmpKeyword[] = "XML:com.adobe.xmp";
constexpr std::string_view kRawProfile = "Raw profile type ";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A raw profile: a newline, the profile's name, a newline, its length in bytes in decimal,
// then the bytes as hex digits across lines. Empty when any of it is missing or damaged.
std::vector<uint8_t> RawProfileBytes(std::string_view text) {
  size_t at = text.find('\n', text.find_first_not_of(" \t\r\n"));
  if (at == std::string_view::npos) return {};
  while (at < text.size() && IsSpace(text[at])) ++at;
  uint64_t length = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && length <= text.size()) {
    length = length * 10 + static_cast<uint64_t>(text[at++] - '0');
  }
  if (length == 0 || length > (text.size() - at) / 2) return {};
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(length));
  int high = -1;
  for (; at < text.size() && bytes.size() < length; ++at) {
    if (IsSpace(text[at])) continue;
    const int digit = HexDigit(text[at]);
    if (digit < 0) return {};
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
      high = -1;
    }
  }
  if (bytes.size() != length) return {};
  return bytes;
}

// IPTC raw profiles hold either the records themselves or Photoshop resources around them.
std::vector<uint8_t> IptcOf(std::vector<uint8_t> bytes) {
  if (bytes.size() >= 4 && std::string_view(reinterpret_cast<const char*>(bytes.data()), 4) == "8BIM") {
    return imaging::IptcFromPhotoshopResources(bytes);
  }
  return bytes;
}

}  // namespace

PictureMetadata ReadPngMetadata(png_structp png, png_infop info) {
  PictureMetadata metadata;
  png_uint_32 exifSize = 0;
  png_bytep exif = nullptr;
  if (png_get_eXIf_1(png, info, &exifSize, &exif) != 0 && exif != nullptr) metadata.exif.assign(exif, exif + exifSize);

  png_textp texts = nullptr;
  int count = 0;
  png_get_text(png, info, &texts, &count);
  for (int i = 0; i < count; ++i) {
    const png_text& text = texts[i];
    if (text.key == nullptr || text.text == nullptr) continue;
    const std::string_view key = text.key;
    const std::string_view value(text.text, text.compression > 0 ? text.itxt_length : text.text_length);
    if (key == kXmpKeyword) {
      if (metadata.xmp.empty()) metadata.xmp.assign(value.begin(), value.end());
      continue;
    }
    if (!key.starts_with(kRawProfile)) continue;
    const std::string_view kind = key.substr(kRawProfile.size());
    if ((kind == "exif" || kind == "APP1") && metadata.exif.empty()) {
      metadata.exif = RawProfileBytes(value);
    } else if (kind == "xmp" && metadata.xmp.empty()) {
      metadata.xmp = RawProfileBytes(value);
    } else if ((kind == "iptc" || kind == "8bim") && metadata.iptc.empty()) {
      metadata.iptc = IptcOf(RawProfileBytes(value));
    }
  }
  return metadata;
}

PngChunk PngExifChunk(std::span<const uint8_t> exif) {
  return PngChunk{{'e', 'X', 'I', 'f'}, {exif.begin(), exif.end()}};
}

PngChunk PngXmpChunk(std::span<const uint8_t> xmp) {
  // Keyword, then no compression (flag and method 0), an empty language tag and an empty
  // translated keyword, each ended by a zero byte, then the text.
  PngChunk text{{'i', 'T', 'X', 't'}, {}};
  text.data.reserve(sizeof kXmpKeyword + 4 + xmp.size());
  text.data.assign(std::begin(kXmpKeyword), std::end(kXmpKeyword));
  text.data.insert(text.data.end(), {0, 0, 0, 0});
  text.data.insert(text.data.end(), xmp.begin(), xmp.end());
  return text;
}

}  // namespace codecs

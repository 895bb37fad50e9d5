/*
 * Turns the texts for crop, anchor, canvas colour and file size into values, and turns crops and
 * colours back into text. The parsers cut a text at its separators and pass the pieces to strict
 * helpers; one bad piece refuses the whole text, so no half-read value comes out. Nothing here
 * keeps state, so calls need no order.
 */
#include "engine/OutputShape.h"

#include <cmath>
#include <cwctype>
#include <iterator>

namespace {

constexpr uint32_t kLargestSide = 100000;

// Digits only, one to six of them, as a number up to `largest`.
std::optional<uint32_t> Number(const std::wstring& text, uint32_t largest) {
  // Six digits reach at most 999999, so the sum below cannot overflow. Leading zeros count as
  // digits: "0000001" is refused.
  if (text.empty() || text.size() > 6) return std::nullopt;
  uint32_t value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - L'0');
  }
  if (value > largest) return std::nullopt;
  return value;
}

// Zero is refused for a side only; crop offsets call Number directly because 0 is a valid offset.
std::optional<uint32_t> Side(const std::wstring& text) {
  const std::optional<uint32_t> value = Number(text, kLargestSide);
  if (!value || *value == 0) return std::nullopt;
  return value;
}

// Answers -1 for anything but a hex digit, which callers must check before combining digits.
int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

struct NamedColour {
  const wchar_t* name;
  RgbQuad colour;
};

// Channels stand in the order blue, green, red, so red is {0, 0, 255, 0}.
const NamedColour kColourNames[] = {
    {L"white", {255, 255, 255, 0}}, {L"black", {0, 0, 0, 0}},       {L"grey", {128, 128, 128, 0}},
    {L"gray", {128, 128, 128, 0}},  {L"red", {0, 0, 255, 0}},       {L"green", {0, 128, 0, 0}},
    {L"blue", {255, 0, 0, 0}},      {L"yellow", {0, 255, 255, 0}},
};

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

}  // namespace

std::optional<CropChoice> ParseCrop(const std::wstring& text) {
  CropChoice crop;
  if (text.empty()) return crop;
  const size_t colon = text.find(L':');
  // A colon settles on a ratio; a second one, as in "16:9:1", ends up in the height and is refused
  // there.
  if (colon != std::wstring::npos) {
    const std::optional<uint32_t> width = Side(text.substr(0, colon));
    const std::optional<uint32_t> height = Side(text.substr(colon + 1));
    if (!width || !height) return std::nullopt;
    crop.kind = CropChoice::Kind::Ratio;
    crop.ratioWidth = *width;
    crop.ratioHeight = *height;
    return crop;
  }
  // WxH+X+Y
  const size_t x = text.find(L'x');
  const size_t plus = text.find(L'+');
  // The first plus must follow the x, or the length plus - x - 1 below would wrap around.
  if (x == std::wstring::npos || plus == std::wstring::npos || plus < x) return std::nullopt;
  const size_t secondPlus = text.find(L'+', plus + 1);
  if (secondPlus == std::wstring::npos) return std::nullopt;
  // "800x600+10+20" has its separators at 3, 7 and 10, giving 800, 600, 10 and 20. A third plus
  // would fall into the top offset and be refused.
  const std::optional<uint32_t> width = Side(text.substr(0, x));
  const std::optional<uint32_t> height = Side(text.substr(x + 1, plus - x - 1));
  const std::optional<uint32_t> left = Number(text.substr(plus + 1, secondPlus - plus - 1), kLargestSide - 1);
  const std::optional<uint32_t> top = Number(text.substr(secondPlus + 1), kLargestSide - 1);
  if (!width || !height || !left || !top) return std::nullopt;
  crop.kind = CropChoice::Kind::Region;
  crop.region = {*left, *top, *width, *height};
  return crop;
}

// ParseCrop reads the result back to an equal choice as long as the numbers are within its limits.
std::wstring CropText(const CropChoice& crop) {
  switch (crop.kind) {
    case CropChoice::Kind::Ratio:
      return std::to_wstring(crop.ratioWidth) + L":" + std::to_wstring(crop.ratioHeight);
    case CropChoice::Kind::Region:
      return std::to_wstring(crop.region.width) + L"x" + std::to_wstring(crop.region.height) + L"+" +
             std::to_wstring(crop.region.left) + L"+" + std::to_wstring(crop.region.top);
    case CropChoice::Kind::None:
      break;
  }
  return L"";
}

std::optional<imaging::Anchor> ParseAnchor(const std::wstring& name) {
  const std::wstring lower = Lower(name);
  for (size_t i = 0; i < std::size(kAnchorNames); ++i) {
    // The position found becomes the enum value, so kAnchorNames must keep the order of
    // imaging::Anchor. Position 0 also answers to the British spelling.
    if (lower == kAnchorNames[i] || (i == 0 && lower == L"centre")) return static_cast<imaging::Anchor>(i);
  }
  return std::nullopt;
}

imaging::Anchor AnchorFromStore(int32_t stored) {
  if (stored < 0 || stored >= static_cast<int32_t>(std::size(kAnchorNames))) return imaging::Anchor::Centre;
  return static_cast<imaging::Anchor>(stored);
}

std::optional<CanvasFill> ParseCanvasColour(const std::wstring& text) {
  const std::wstring lower = Lower(text);
  if (lower == L"none") return CanvasFill{true, {}};
  for (const NamedColour& named : kColourNames) {
    if (lower == named.name) return CanvasFill{false, named.colour};
  }
  // The exact length keeps the indexes below, up to 6, inside the text.
  if (text.size() != 7 || text[0] != L'#') return std::nullopt;
  int channels[3];
  for (int i = 0; i < 3; ++i) {
    const int high = HexValue(text[1 + 2 * i]);
    const int low = HexValue(text[2 + 2 * i]);
    if (high < 0 || low < 0) return std::nullopt;
    channels[i] = high * 16 + low;
  }
  // "#FF8000" gives channels 255, 128, 0, stored in reverse as blue 0, green 128, red 255.
  return CanvasFill{false, RgbQuad{static_cast<uint8_t>(channels[2]), static_cast<uint8_t>(channels[1]),
                                   static_cast<uint8_t>(channels[0]), 0}};
}

// A colour that was given by name comes back as digits: red becomes "#FF0000".
std::wstring CanvasColourText(const CanvasFill& fill) {
  if (fill.transparent) return L"none";
  static const wchar_t kDigits[] = L"0123456789ABCDEF";
  std::wstring text = L"#";
  for (uint8_t channel : {fill.colour.red, fill.colour.green, fill.colour.blue}) {
    text += kDigits[channel >> 4];
    text += kDigits[channel & 15];
  }
  return text;
}

std::optional<uint32_t> ParseFileSize(const std::wstring& text) {
  if (text.empty()) return std::nullopt;
  double unit = 1;  // KB
  std::wstring number = text;
  const wchar_t last = static_cast<wchar_t>(std::towupper(text.back()));
  if (last == L'K' || last == L'M' || last == L'G') {
    unit = last == L'K' ? 1 : last == L'M' ? 1024 : 1024.0 * 1024;
    number.pop_back();
  }
  const size_t point = number.find(L'.');
  // Without a point, substr takes the whole number. A digit is required on both sides of a point,
  // so ".5M" and "1." are refused.
  const std::optional<uint32_t> whole = Number(number.substr(0, point), 999999);
  if (!whole) return std::nullopt;
  double value = *whole;
  if (point != std::wstring::npos) {
    const std::wstring fraction = number.substr(point + 1);
    const std::optional<uint32_t> digits = Number(fraction, 999999);
    if (!digits) return std::nullopt;
    // Dividing by the digit count keeps leading zeros: "05" adds 0.05. For "1.5M", 1 + 5/10 times
    // 1024 gives 1536 KB.
    value += *digits / std::pow(10.0, static_cast<double>(fraction.size()));
  }
  // Rounded down before the range check, so "0.5K" becomes 0 and is refused, while "4G" just
  // reaches the limit.
  const double kilobytes = std::floor(value * unit);
  if (kilobytes < 1 || kilobytes > kLargestFileSizeKb) return std::nullopt;
  return static_cast<uint32_t>(kilobytes);
}

bool IsQuarterTurn(int32_t degrees) { return degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270; }

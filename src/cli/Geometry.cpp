/*
 * Turns a typed resize geometry into a ResizeChoice. A trailing ">" comes off first, then the text
 * or its last character picks the kind, and ParseNumber checks each number. The result is built in
 * a local and copied out only on success, so a refused geometry leaves the caller's choice
 * untouched.
 */
#include "cli/Geometry.h"

#include "engine/Resizers.h"

namespace {

// A whole number 1..kMaxGeometryValue made of digits only.
bool ParseNumber(const std::wstring& text, int32_t& value) {
  // Six digits at most keep the sum within 999999, so int32_t cannot overflow before the range
  // check; "010000" still passes as 10000.
  if (text.empty() || text.size() > 6) return false;
  int32_t result = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    result = result * 10 + (c - L'0');
  }
  if (result < 1 || result > kMaxGeometryValue) return false;
  value = result;
  return true;
}

}  // namespace

bool ParseGeometry(const std::wstring& geometry, ResizeChoice& choice) {
  ResizeChoice result;
  result.shrinkOnly = geometry.ends_with(L'>');
  const std::wstring text = result.shrinkOnly ? geometry.substr(0, geometry.size() - 1) : geometry;
  int32_t first = 0;
  int32_t second = 0;
  if (text == L"none") {
    if (result.shrinkOnly) return false;
    result.resizeType = kResizeNone;
  } else if (!text.empty() && text.back() == L'%') {
    if (!ParseNumber(text.substr(0, text.size() - 1), first)) return false;
    result.resizeType = kResizePercentage;
    result.percentage = first;
  } else {
    const bool exact = !text.empty() && text.back() == L'!';
    const bool fill = !text.empty() && text.back() == L'^';
    const std::wstring size = exact || fill ? text.substr(0, text.size() - 1) : text;
    // Splits at the first x: "800" has no height, and in "1x2x3" the height "2x3" then fails
    // ParseNumber.
    const size_t x = size.find(L'x');
    const std::wstring widthText = size.substr(0, x);
    const std::wstring heightText = x == std::wstring::npos ? L"" : size.substr(x + 1);
    const bool hasWidth = ParseNumber(widthText, first);
    const bool hasHeight = ParseNumber(heightText, second);
    // An empty side counts as not given, but a malformed one is an error: "800xabc" is refused,
    // not read as width 800.
    if ((!widthText.empty() && !hasWidth) || (!heightText.empty() && !hasHeight)) return false;
    if (exact || fill) {
      if (!hasWidth || !hasHeight) return false;
      result.resizeType = exact ? kResizeExactSize : kResizeFill;
    } else if (hasWidth && hasHeight) {
      result.resizeType = kResizeBestFit;
    } else if (hasWidth) {
      result.resizeType = kResizeFixedWidth;
    } else if (hasHeight) {
      result.resizeType = kResizeFixedHeight;
    } else {
      return false;
    }
    if (hasWidth) result.width = first;
    if (hasHeight) result.height = second;
  }
  choice = result;
  return true;
}

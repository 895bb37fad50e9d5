#pragma once
// Wide <-> UTF-8 conversion done by hand, so that it never depends on the process
// locale (libstdc++'s locale-based conversion throws under LANG=C).
#include <string>
#include <string_view>

namespace platform {

// Wide text (UTF-16 on Windows, UTF-32 elsewhere) to UTF-8. Lone surrogates in the
// range U+DC80..U+DCFF stand for bytes that were not valid UTF-8 (see FromUtf8) and
// become those bytes again, so any POSIX file name survives a round trip.
std::string ToUtf8(std::wstring_view text);

// UTF-8 to wide text. A byte that does not start a valid sequence becomes U+DC00 + byte.
std::wstring FromUtf8(std::string_view text);

// Wide text as the little-endian UTF-16 code units the registry stores (no terminator
// added), and back. Characters outside the BMP become and come from surrogate pairs.
std::u16string ToUtf16(std::wstring_view text);
std::wstring FromUtf16(std::u16string_view text);

}  // namespace platform

#include "platform/Strings.h"

#include <gtest/gtest.h>

namespace {

TEST(Strings, Utf8RoundTripsEveryKindOfCharacter) {
  const std::wstring samples[] = {
      L"",
      L"plain.jpg",
      L"Caf\u00e9_\u65e5\u672c.jpg",  // two- and three-byte sequences
      L"\U0001F600 smile.png",          // outside the basic plane: a surrogate pair on Windows
  };
  for (const std::wstring& sample : samples) {
    EXPECT_EQ(platform::FromUtf8(platform::ToUtf8(sample)), sample);
    EXPECT_EQ(platform::FromUtf16(platform::ToUtf16(sample)), sample);
  }
  EXPECT_EQ(platform::ToUtf8(L"Caf\u00e9"), "Caf\xC3\xA9");
  EXPECT_EQ(platform::ToUtf16(L"\U0001F600"), (std::u16string{0xD83D, 0xDE00}));
}

TEST(Strings, BytesThatAreNotUtf8SurviveARoundTrip) {
  // A POSIX file name may hold any bytes; it must still name the same file afterwards.
  const std::string names[] = {"latin1-\xE9.jpg", "\xFF\xFE", "cut-\xE6\x97", "overlong-\xC0\xAF"};
  for (const std::string& name : names) {
    EXPECT_EQ(platform::ToUtf8(platform::FromUtf8(name)), name);
  }
}

}  // namespace

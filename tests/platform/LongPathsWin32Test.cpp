// The path forms the Win32 file calls get: short paths as they stand, long ones in the
// "\\?\" form, and back.
#include "platform/LongPathsWin32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// Longer than the classic Win32 limit of 260 characters, so a path holding it needs the extended
// form. The tests only compare strings and open no file.
const std::wstring kLong(300, L'n');

std::wstring CurrentFolder() {
  std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
  // The first call returns the size with the terminating zero, the second the length without it.
  // For "C:\Work" these are 8 and 7, so the resize drops the zero.
  folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
  // A drive root such as "C:\" already ends in a backslash.
  if (folder.back() != L'\\') folder += L'\\';
  return folder;
}

TEST(LongPaths, ShortPathsStayAsTheyAreAndLongOnesGetTheExtendedForm) {
  struct Case {
    std::wstring path, win32;
  };
  // Windows does not tidy up paths in the extended form, so slashes, dot parts and relative paths
  // must be resolved before the prefix is added: "skipped\..\.\" vanishes. A path that already has
  // the prefix stays as it is, even a short one.
  const Case cases[] = {
      {L"C:\\Photos\\a.jpg", L"C:\\Photos\\a.jpg"},
      {L"C:/Photos/a.jpg", L"C:/Photos/a.jpg"},
      {L"relative\\a.jpg", L"relative\\a.jpg"},
      {L"C:/Photos/" + kLong + L"/a.jpg", L"\\\\?\\C:\\Photos\\" + kLong + L"\\a.jpg"},
      {L"C:\\Photos\\skipped\\..\\.\\" + kLong, L"\\\\?\\C:\\Photos\\" + kLong},
      {L"\\\\server\\share\\" + kLong, L"\\\\?\\UNC\\server\\share\\" + kLong},
      {L"\\\\?\\C:\\Photos\\" + kLong, L"\\\\?\\C:\\Photos\\" + kLong},
      {L"\\\\?\\C:\\short", L"\\\\?\\C:\\short"},
      {kLong + L"\\a.jpg", L"\\\\?\\" + CurrentFolder() + kLong + L"\\a.jpg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::Win32Path(c.path), c.win32) << c.path.substr(0, 40);
    EXPECT_EQ(platform::PlainPath(c.win32).find(L"\\\\?\\"), std::wstring::npos) << c.win32.substr(0, 40);
  }
}

TEST(LongPaths, RootsAndPlainForms) {
  struct Case {
    std::wstring path;
    size_t rootLength;
    std::wstring plain;
  };
  // The root includes the backslash after it where there is one: "\\server\share" has 14
  // characters, and a following folder makes it 15. With "\\?\UNC\" in front, 8 characters replace
  // the leading two, which gives 21.
  const Case cases[] = {
      {L"C:\\Photos", 3, L"C:\\Photos"},
      {L"C:\\", 3, L"C:\\"},
      {L"\\\\server\\share\\Photos", 15, L"\\\\server\\share\\Photos"},
      {L"\\\\server\\share", 14, L"\\\\server\\share"},
      {L"\\\\?\\C:\\Photos", 7, L"C:\\Photos"},
      {L"\\\\?\\UNC\\server\\share\\Photos", 21, L"\\\\server\\share\\Photos"},
      {L"Photos", 0, L"Photos"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::RootLength(c.path), c.rootLength) << c.path;
    EXPECT_EQ(platform::PlainPath(c.path), c.plain) << c.path;
  }
}

}  // namespace

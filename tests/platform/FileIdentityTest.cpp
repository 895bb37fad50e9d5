/*
 * Checks two ways of telling whether paths mean the same file. SameFileKey is compared for pairs
 * of names, which need not exist, and IdentityOf is asked about folders really made in a temporary
 * folder. Both are judged only by whether two results are equal, so neither the form of a key nor
 * the contents of an identity is fixed here.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "platform/FileIdentity.h"
#include "platform/Files.h"
#include "platform/Strings.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

TEST(FileIdentity, NamesThatDifferInCaseOrSpellingShareOneKey) {
  TempFolder temp;
  // Only "sub" is created. The files named below do not exist, so their keys have to come out
  // right without them.
  ASSERT_TRUE(platform::CreateFolderWithParents(temp / L"sub"));
  const std::wstring root = temp.Path();
  struct Case {
    const char* what;
    std::wstring first;
    std::wstring second;
    bool oneKey;
  };
  const Case cases[] = {
      {"ASCII case", root + L"/sub/Photo.PNG", root + L"/sub/photo.png", true},
      {"Latin with accents", root + L"/sub/\u00c9T\u00c9.png", root + L"/sub/\u00e9t\u00e9.png", true},
      {"Cyrillic", root + L"/sub/\u0424\u043e\u0442\u043e.png", root + L"/sub/\u0444\u043e\u0442\u043e.png", true},
      {"Greek", root + L"/sub/\u03a3\u039f\u03a6\u039f\u03a3", root + L"/sub/\u03c3\u03bf\u03c6\u03bf\u03c3", true},
      {"case of a folder", root + L"/SUB/a.png", root + L"/sub/a.png", true},
      {"dot and dot-dot parts", root + L"/sub/./../sub//a.png", root + L"/sub/a.png", true},
      {"a file not there yet", root + L"/sub/new/\u0424.png", root + L"/sub/new/\u0444.png", true},
      {"another name", root + L"/sub/a.png", root + L"/sub/a.bmp", false},
      {"another letter", root + L"/sub/\u0424.png", root + L"/sub/\u0425.png", false},
      {"another folder", root + L"/sub/a.png", root + L"/a.png", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::SameFileKey(c.first) == platform::SameFileKey(c.second), c.oneKey) << c.what;
  }
}

// Every way into one folder gives its identity; another folder has its own.
TEST(FileIdentity, AFolderHasOneIdentityWhateverLeadsToIt) {
  TempFolder temp;
  ASSERT_TRUE(platform::CreateFolderWithParents(temp / L"a/b"));
  const std::optional<platform::FileId> folder = platform::IdentityOf(temp / L"a");
  // Without this check two empty results would compare equal, and the comparisons below would pass
  // with no identity found.
  ASSERT_TRUE(folder);
  EXPECT_EQ(platform::IdentityOf(temp / L"a/b/.."), folder);
  EXPECT_EQ(platform::IdentityOf(temp / L"a/"), folder);
  EXPECT_NE(platform::IdentityOf(temp / L"a/b"), folder);
#ifndef _WIN32
  // A relative link target is resolved from the folder holding the link, so ".." in a/b leads to
  // a.
  ASSERT_EQ(symlink("..", platform::ToUtf8(temp / L"a/b/up").c_str()), 0);
  EXPECT_EQ(platform::IdentityOf(temp / L"a/b/up"), folder);
#endif
  EXPECT_FALSE(platform::IdentityOf(temp / L"missing"));
}

}  // namespace

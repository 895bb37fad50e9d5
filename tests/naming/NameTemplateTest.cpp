/*
 * Checks how a template text turns into the file name of a converted picture, and how a source
 * name is first cut into the parts the template uses. NameFor ties the two together: it splits the
 * source name, builds a template and asks it for names until the wanted counter value comes up.
 * The table runs through that helper, while the tests of the counter and of frames call one
 * template object several times, because the counter lives in the object and moves on with use.
 * The closing tests cover splitting and uppercasing on their own.
 */
#include <gtest/gtest.h>

#include "naming/FileNameParts.h"
#include "naming/NameTemplate.h"

namespace {

// The name the template gives the file numbered `counter` of a run, for a source
// file called `fileName` (split as the conversion splits it).
std::wstring NameFor(const std::wstring& templateText, int counter, const std::wstring& fileName,
                     const std::wstring& resultExtension, int32_t requestedBpp = 0,
                     uint16_t pictureBpp = 24) {
  const FileNameParts parts = SplitFileName(fileName);
  // The extension goes in without its dot, "JPG" rather than ".JPG", because the template text
  // supplies the dot itself; otherwise "{name}.{ext}" would give two.
  const std::wstring sourceExtension = WithoutDots(parts.extension);
  NameTemplate nameTemplate(templateText);
  // The counter is reached by making names and dropping them: for 2, the names numbered 0 and 1
  // are thrown away and the one returned is numbered 2.
  for (int i = 0; i < counter; ++i) {
    nameTemplate.MakeName(parts.title, sourceExtension, resultExtension, pictureBpp, requestedBpp);
  }
  return nameTemplate.MakeName(parts.title, sourceExtension, resultExtension, pictureBpp, requestedBpp);
}

// No field holds the picture's own depth, so each row runs with the default of 24. A requestedBpp
// of 0 asks for no change, and {rbpp} then shows 24 as well.
struct NamingCase {
  const wchar_t* templateText;
  int counter;
  const wchar_t* fileName;
  const wchar_t* resultExtension;
  int32_t requestedBpp;
  const wchar_t* expected;
};

class NamingCases : public ::testing::TestWithParam<NamingCase> {};

TEST_P(NamingCases, GivesTheExpectedName) {
  const NamingCase& c = GetParam();
  EXPECT_EQ(NameFor(c.templateText, c.counter, c.fileName, c.resultExtension, c.requestedBpp), c.expected)
      << "template '" << testing::PrintToString(std::wstring(c.templateText)) << "'";
}

// A token runs from an opening brace to the next closing one, and an unknown token leaves its text
// without the braces: "{a{name}" gives "a{name", and "{{}" gives "{". An opening brace that is
// never closed is dropped, while a lone closing one stays, so "a}b{name" becomes "a}bname".
INSTANTIATE_TEST_SUITE_P(
    Templates, NamingCases,
    ::testing::Values(
        NamingCase{L"{name}.{ext}", 0, L"Beach.JPG", L"jpg", 0, L"Beach.jpg"},
        NamingCase{L"{name}.{ext}", 0, L"Beach.JPG", L"", 0, L"Beach.JPG"},  // keep the format
        NamingCase{L"", 0, L"Beach.JPG", L"jpg", 0, L"Beach.jpg"},            // empty means default
        NamingCase{L"{name}_{##}.{ext}", 2, L"Beach.JPG", L"jpg", 0, L"Beach_02.jpg"},
        NamingCase{L"{####}", 12345, L"Beach.JPG", L"jpg", 0, L"12345"},  // never cut
        NamingCase{L"{}", 7, L"Beach.JPG", L"jpg", 0, L"7"},
        NamingCase{L"{#}", 7, L"Beach.JPG", L"jpg", 0, L"7"},
        NamingCase{L"{name}-{bpp}-{rbpp}.{oext}", 0, L"Beach.JPG", L"jpg", 8, L"Beach-24-8.JPG"},
        NamingCase{L"{name}-{bpp}-{rbpp}.{oext}", 0, L"Beach.JPG", L"jpg", 0, L"Beach-24-24.JPG"},
        NamingCase{L"{Name}.{ext}", 0, L"Beach.JPG", L"jpg", 0, L"Name.jpg"},  // case-sensitive
        NamingCase{L"{title}.{ext}", 0, L"Beach.JPG", L"jpg", 0, L"Beach.jpg"},
        NamingCase{L"a}b{name", 0, L"Beach.JPG", L"jpg", 0, L"a}bname"},
        NamingCase{L"{{}{name}", 0, L"Beach.JPG", L"jpg", 0, L"{Beach"},
        NamingCase{L"{a{name}", 0, L"Beach.JPG", L"jpg", 0, L"a{name"},
        NamingCase{L"{name}.{ext}", 0, L"Beach", L"", 0, L"Beach."},
        NamingCase{L"{name}|{oext}", 0, L"my.photo final", L"png", 0, L"my.photo final|"},
        NamingCase{L"[{name}]{oext}", 0, L".hidden", L"png", 0, L"[]hidden"},
        NamingCase{L"{name}.{ext}", 0, L"archive.tar.gz", L"png", 0, L"archive.tar.png"},
        // Separators reach the caller unchanged; nothing is checked here.
        NamingCase{L"../{name}", 0, L"Beach.JPG", L"jpg", 0, L"../Beach"}));

TEST(NameTemplate, CounterRunsPerTemplateAndStartsAgainForANewRun) {
  NameTemplate run(L"{name}_{##}.{ext}");
  EXPECT_EQ(run.MakeName(L"Beach", L"JPG", L"jpg", 24, 0), L"Beach_00.jpg");
  EXPECT_EQ(run.MakeName(L"Beach", L"JPG", L"jpg", 24, 0), L"Beach_01.jpg");
  // Another source name does not restart the count: Sea takes 02 after the two Beach names.
  EXPECT_EQ(run.MakeName(L"Sea", L"JPG", L"jpg", 24, 0), L"Sea_02.jpg");
  NameTemplate nextRun(L"{name}_{##}.{ext}");
  EXPECT_EQ(nextRun.MakeName(L"Beach", L"JPG", L"jpg", 24, 0), L"Beach_00.jpg");
}

TEST(NameTemplate, CounterWidthIsCappedAt99Digits) {
  const std::wstring hashes(120, L'#');
  const std::wstring name = NameFor(L"{" + hashes + L"}", 3, L"a.png", L"png");
  // 98 zeros and the 3 make 99 characters, so the 21 extra hashes of 120 are ignored and the token
  // still counts as a counter.
  EXPECT_EQ(name, std::wstring(98, L'0') + L"3");
  EXPECT_EQ(NameFor(L"{" + std::wstring(99, L'#') + L"}", 3, L"a.png", L"png"), name);
}

TEST(NameTemplate, BppTokensReadThePictureAsLoaded) {
  EXPECT_EQ(NameFor(L"{bpp}-{rbpp}", 0, L"a.gif", L"png", 0, 8), L"8-8");
  // A request for 24 bits changes {rbpp} only; {bpp} stays at the 1 bit of the loaded picture.
  EXPECT_EQ(NameFor(L"{bpp}-{rbpp}", 0, L"a.gif", L"png", 24, 1), L"1-24");
}

// The files of one source's frames share its counter value; the frame number is padded
// to the digits of the frame count, and goes before the extension when the template
// has no place for it.
TEST(NameTemplate, FrameNamesNumberEachFrameOfOneSource) {
  NameTemplate run(L"{name}_{frame}_{#}.{ext}");
  EXPECT_EQ(run.MakeName(L"still", L"gif", L"png", 8, 0), L"still_1_0.png");
  // Twelve frames give two digits, "01" to "12", and all of them carry counter value 1. The call
  // uses up one value, not twelve, so the name made after it is numbered 2.
  const std::vector<std::wstring> names = run.MakeFrameNames(L"anim", L"gif", L"png", 8, 0, 12);
  ASSERT_EQ(names.size(), 12u);
  EXPECT_EQ(names[0], L"anim_01_1.png");
  EXPECT_EQ(names[11], L"anim_12_1.png");
  EXPECT_EQ(run.MakeName(L"next", L"gif", L"png", 8, 0), L"next_1_2.png");

  NameTemplate plain(L"{name}.{ext}");
  EXPECT_EQ(plain.MakeFrameNames(L"fax", L"tif", L"png", 1, 0, 3),
            (std::vector<std::wstring>{L"fax-1.png", L"fax-2.png", L"fax-3.png"}));
  // With no dot in the finished name, the frame number goes at its end.
  NameTemplate noDot(L"{name}");
  EXPECT_EQ(noDot.MakeFrameNames(L"fax", L"tif", L"png", 1, 0, 2), (std::vector<std::wstring>{L"fax-1", L"fax-2"}));
}

TEST(NameTemplate, KeepsItsTextUnchanged) {
  EXPECT_EQ(NameTemplate(L"a}b{name").Text(), L"a}b{name");
  // An empty text is handed back empty, although names are then made from the default template.
  EXPECT_EQ(NameTemplate(L"").Text(), L"");
}

TEST(FileNameParts, SplitsLikeTheShell) {
  struct Case {
    const wchar_t* name;
    const wchar_t* title;
    const wchar_t* extension;
  };
  // In each row the title and extension joined give the name back, since the extension keeps its
  // dot. A leading dot leaves an empty title, and a trailing one is an extension by itself.
  const Case cases[] = {
      {L"Beach.JPG", L"Beach", L".JPG"},
      {L"Beach", L"Beach", L""},
      {L"my.photo final", L"my.photo final", L""},  // a space after the dot cancels it
      {L"my photo.final", L"my photo", L".final"},
      {L"dir.x\\file", L"dir.x\\file", L""},  // so does a backslash
      {L".hidden", L"", L".hidden"},
      {L"trailing.", L"trailing", L"."},
      {L"Caf\u00e9_\u65e5\u672c.jpg", L"Caf\u00e9_\u65e5\u672c", L".jpg"},
  };
  for (const Case& c : cases) {
    const FileNameParts parts = SplitFileName(c.name);
    EXPECT_EQ(parts.title, c.title) << testing::PrintToString(std::wstring(c.name));
    EXPECT_EQ(parts.extension, c.extension) << testing::PrintToString(std::wstring(c.name));
  }
  EXPECT_EQ(WithoutDots(L".jpg"), L"jpg");
  EXPECT_EQ(WithoutDots(L"."), L"");
}

TEST(ApplyUppercase, ChangesAsciiLettersOnly) {
  EXPECT_EQ(ApplyUppercase(L"Caf\u00e9_02.jpg"), L"CAF\u00e9_02.JPG");
  EXPECT_EQ(ApplyUppercase(L"photo.png"), L"PHOTO.PNG");
  // The characters next to the ASCII letters, such as @ [ ` and {, catch a range that is one too
  // wide. Dotless i is there because its Unicode capital is the plain ASCII I.
  EXPECT_EQ(ApplyUppercase(L"\u00fc\u00df\u0131\u03b1-{z}@[`]"), L"\u00fc\u00df\u0131\u03b1-{Z}@[`]");
}

}  // namespace

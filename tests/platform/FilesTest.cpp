/*
 * Exercises the file layer on real files in a temporary folder made anew for each test: writing,
 * reading, listing, removing, file times and the reasons for a refused open. Paths are built long
 * and outside ASCII on purpose, so that the same calls are tried where a single system call would
 * fail. Results are mostly read back through the layer itself, so a write is proved by a later
 * read or listing. The last test touches no file and swaps the file manager's launcher for a
 * recorder.
 */
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <functional>

#include "TempFolder.h"
#include "platform/FileManager.h"
#include "platform/FileTimes.h"
#include "platform/Files.h"
#include "platform/FolderListing.h"
#include "platform/Strings.h"

namespace {

const std::wstring kNonAscii = L"Caf\u00e9_\u65e5\u672c";

// `levels` folders below `base`, each named with 40 characters, some outside ASCII.
std::wstring NestedFolder(const std::wstring& base, int levels) {
  std::wstring folder = base;
  // With its slash each level adds 40 characters, so 8 levels add 320. The fill letter differs per
  // level, starting from a, so no two levels share a name.
  for (int i = 0; i < levels; ++i) folder += L"/" + kNonAscii + L"_" + std::wstring(31, static_cast<wchar_t>(L'a' + i));
  return folder;
}

// Levels of NestedFolder past the longest path one file call takes: MAX_PATH on Windows
// (Wine takes no path past 4096 bytes on its Linux side), 4096 bytes on POSIX.
#ifdef _WIN32
constexpr int kPastOneCallLevels = 8;
#else
// A level takes at least 45 bytes in UTF-8, where the accented letter needs 2 and the two Japanese
// ones 3 each, so 120 levels come to 5400 bytes or more.
constexpr int kPastOneCallLevels = 120;
#endif

TEST(Files, NonAsciiAndDeepPathsSurviveEveryCall) {
  TempFolder temp;
  struct Case {
    const char* name;
    std::wstring folder;
  };
  const Case cases[] = {
      {"short", temp / (kNonAscii + L"/sub/deeper")},
      {"past 300 characters", NestedFolder(temp.Path(), 8)},
      {"past what one call takes", NestedFolder(temp.Path(), kPastOneCallLevels)},
  };
  // On Windows the last two cases name the same folder. Each round removes its file and its last
  // folder, so the next one starts from an empty listing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(platform::CreateFolderWithParents(c.folder));
    EXPECT_TRUE(platform::IsFolder(c.folder));
    EXPECT_TRUE(platform::CreateFolderWithParents(c.folder)) << "an existing folder is fine";

    const std::wstring file = c.folder + L"/" + kNonAscii + L".jpg";
    ASSERT_TRUE(platform::WriteWholeFileAtomically(file, "first"));
    // The second write has to replace a file that is already there, not just create one.
    ASSERT_TRUE(platform::WriteWholeFileAtomically(file, "second"));
    std::string contents;
    ASSERT_TRUE(platform::ReadWholeFile(file, contents));
    EXPECT_EQ(contents, "second");
    EXPECT_TRUE(platform::FileExists(file));
    EXPECT_FALSE(platform::IsFolder(file));

    std::vector<platform::FolderEntry> entries;
    ASSERT_TRUE(platform::ListFolder(c.folder, entries));
    std::vector<std::wstring> names;
    for (const auto& entry : entries) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L".", L"..", kNonAscii + L".jpg"}))
        << "no temporary file may be left behind";

    EXPECT_TRUE(platform::RemoveFile(file));
    EXPECT_FALSE(platform::FileExists(file));
    EXPECT_TRUE(platform::RemoveFolder(c.folder));
    EXPECT_FALSE(platform::FileExists(c.folder));
  }
  EXPECT_GT(cases[1].folder.size(), 300u);
}

TEST(Files, ReadWholeFileGivesEveryByteInOnePiece) {
  TempFolder temp;
  std::string large(200003, '\0');
  // The pattern repeats every 251 bytes, which fits no power-of-two block size, so a block read
  // twice or out of place would show.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
  // The sizes are 0, 4 and 200003. The four bytes are ones a text-mode read on Windows would
  // change or stop at, and their length is given because the first is a null.
  for (const std::string& written : {std::string(), std::string("\0\r\n\x1a", 4), large}) {
    ASSERT_TRUE(platform::WriteWholeFileAtomically(temp / L"file", written));
    // Old text in the output must be replaced, even when the file is empty.
    std::string contents = "left over";
    ASSERT_TRUE(platform::ReadWholeFile(temp / L"file", contents));
    EXPECT_EQ(contents, written);
    // The 16 spare characters allow for rounding up. A buffer grown by doubling would reach 262144
    // for the large file and fail.
    EXPECT_LE(contents.capacity(), written.size() + 16) << "read with one allocation of the file's size";
  }
  std::string contents;
  EXPECT_FALSE(platform::ReadWholeFile(temp / L"missing", contents));
}

// A file is read whole only up to the size asked for, and only as the size it had when
// opened; parts of it are read at any offset within it.
TEST(Files, ReadableFileHoldsToItsSize) {
  TempFolder temp;
  ASSERT_TRUE(platform::WriteWholeFileAtomically(temp / L"file", "0123456789"));
  platform::ReadableFile file(temp / L"file");
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Size(), 10);
  uint8_t part[3] = {};
  EXPECT_TRUE(file.ReadAt(7, part));
  EXPECT_EQ(std::string(part, part + 3), "789");
  // From offset 8 only two bytes are left for a part of three; a short read counts as a failure.
  EXPECT_FALSE(file.ReadAt(8, part));
  std::string contents;
  std::string reason;
  EXPECT_FALSE(file.ReadAll(9, contents, reason));
  EXPECT_EQ(reason, "larger than 9 bytes");
  // The file grows after it was opened: what is read is no longer the file that was sized.
  FILE* more = platform::OpenFile(temp / L"file", "ab");
  ASSERT_NE(more, nullptr);
  std::fputs("abc", more);
  // The added bytes may sit in the stream's buffer until it is closed, so closing comes before the
  // next read.
  std::fclose(more);
  // The limit of 100 is not what refuses this: the size taken at opening was 10 and the file now
  // holds 13.
  EXPECT_FALSE(file.ReadAll(100, contents, reason));
  EXPECT_EQ(reason, "changed while it was read");
  platform::ReadableFile again(temp / L"file");
  // A limit equal to the size is accepted, and a fresh open sees all 13 bytes.
  EXPECT_TRUE(again.ReadAll(13, contents, reason));
  EXPECT_EQ(contents, "0123456789abc");
  EXPECT_FALSE(platform::ReadableFile(temp / L"missing").IsOpen());
}

TEST(Files, CreateFolderAcceptsBackslashSeparatedPaths) {
  TempFolder temp;
  // Backslashes separate folders on every platform here: the next line finds the same folder by
  // its slash path.
  ASSERT_TRUE(platform::CreateFolderWithParents(temp.Path() + L"\\a\\b"));
  EXPECT_TRUE(platform::IsFolder(temp / L"a/b"));
}

TEST(Files, CreateFolderFailsWhereAFileIsInTheWay) {
  TempFolder temp;
  ASSERT_TRUE(platform::WriteWholeFileAtomically(temp / L"file", "x"));
  EXPECT_FALSE(platform::CreateFolderWithParents(temp / L"file/sub"));
}

#ifdef _WIN32
// Wine keeps no creation time of its own on a Linux file system: it reports the
// modification time and lets a new creation time pass unnoticed.
bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }
#endif

TEST(FileTimes, TimesGivenToAFileReadBackAsGiven) {
  TempFolder temp;
  const std::wstring deep = NestedFolder(temp.Path(), kPastOneCallLevels);
  ASSERT_TRUE(platform::CreateFolderWithParents(deep));
  constexpr int64_t kSecond = 1'000'000'000;
  // Times are signed nanoseconds from 1970. Both fractions are multiples of 100, the step in which
  // Windows stores file times. The second time is negative with a positive fraction, so splitting
  // it by plain division would give -299,999,999 seconds and a negative remainder; it has to be
  // rounded down instead.
  const platform::FileTimes given[] = {
      {981'173'106 * kSecond + 123'456'700, 917'740'800 * kSecond},  // 2001, made in 1999
      {-300'000'000 * kSecond + 500, -400'000'000 * kSecond},         // before 1970
  };
  for (const std::wstring& path : {temp / (kNonAscii + L".png"), deep + L"/" + kNonAscii + L".png"}) {
    ASSERT_TRUE(platform::WriteWholeFileAtomically(path, "x"));
    // The second pair is set on the same file, so it also has to overwrite the first.
    for (const platform::FileTimes& times : given) {
      ASSERT_TRUE(platform::SetFileTimes(path, times));
      const std::optional<platform::FileTimes> read = platform::ReadFileTimes(path);
      ASSERT_TRUE(read);
      EXPECT_EQ(read->modified, times.modified);
#ifdef _WIN32
      if (!UnderWine()) {
        EXPECT_EQ(read->created, times.created);
      }
#else
      // Outside Windows no creation time is reported, though one was given, and giving it does not
      // make the call fail.
      EXPECT_FALSE(read->created);
#endif
    }
  }
  EXPECT_FALSE(platform::ReadFileTimes(temp / L"missing"));
  EXPECT_FALSE(platform::SetFileTimes(temp / L"missing", given[0]));
}

TEST(FolderListing, ListsEveryEntryWithDotsHiddenFilesAndFolderFlags) {
  TempFolder temp;
  ASSERT_TRUE(platform::WriteWholeFileAtomically(temp / L"b.png", "x"));
  ASSERT_TRUE(platform::WriteWholeFileAtomically(temp / L".hidden", "x"));
  ASSERT_TRUE(platform::CreateFolderWithParents(temp / L"a"));
  std::vector<platform::FolderEntry> entries;
  ASSERT_TRUE(platform::ListFolder(temp.Path(), entries));
  std::vector<std::pair<std::wstring, bool>> seen;
  for (const auto& entry : entries) seen.emplace_back(entry.name, entry.isFolder);
  // Sorting keeps the check independent of the order in which the entries are listed.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::pair<std::wstring, bool>>{
                      {L".", true}, {L"..", true}, {L".hidden", false}, {L"a", true}, {L"b.png", false}}));
}

TEST(FolderListing, AMissingFolderGivesFalseAndNoEntries) {
  TempFolder temp;
  // The stale entry and the initial None show that a failed call clears the list and sets the
  // reason.
  std::vector<platform::FolderEntry> entries{{L"stale", false}};
  platform::OpenFailure failure = platform::OpenFailure::None;
  EXPECT_FALSE(platform::ListFolder(temp / L"missing", entries, &failure));
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(failure, platform::OpenFailure::Missing);
}

#ifndef _WIN32
// A pipe with no writer, a device, a folder, a file that is gone: each is refused with
// its reason, and none is waited on.
TEST(Files, OnlyRegularFilesOpenForReading) {
  TempFolder temp;
  ASSERT_TRUE(platform::WriteWholeFileAtomically(temp / L"file.png", "x"));
  ASSERT_EQ(mkfifo(platform::ToUtf8(temp / L"pipe").c_str(), 0666), 0);
  // This link leads to a device whose data never ends, so reading it whole would not finish.
  ASSERT_EQ(symlink("/dev/zero", platform::ToUtf8(temp / L"zero").c_str()), 0);
  ASSERT_EQ(symlink("file.png", platform::ToUtf8(temp / L"link.png").c_str()), 0);
  ASSERT_EQ(symlink("gone.png", platform::ToUtf8(temp / L"dangling.png").c_str()), 0);
  ASSERT_TRUE(platform::CreateFolderWithParents(temp / L"folder"));
  struct Case {
    const wchar_t* name;
    platform::OpenFailure failure;
    bool listedAsSpecial;
  };
  // Opening follows links, so link.png opens and a link to nothing counts as Missing. A folder is
  // refused like a pipe, yet it is not listed as special.
  const Case cases[] = {
      {L"file.png", platform::OpenFailure::None, false},
      {L"link.png", platform::OpenFailure::None, false},
      {L"pipe", platform::OpenFailure::NotRegularFile, true},
      {L"zero", platform::OpenFailure::NotRegularFile, true},
      {L"folder", platform::OpenFailure::NotRegularFile, false},
      {L"dangling.png", platform::OpenFailure::Missing, false},
      {L"missing.png", platform::OpenFailure::Missing, false},
  };
  std::vector<platform::FolderEntry> entries;
  ASSERT_TRUE(platform::ListFolder(temp.Path(), entries));
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.name));
    const platform::ReadableFile file(temp / c.name);
    EXPECT_EQ(file.IsOpen(), c.failure == platform::OpenFailure::None);
    EXPECT_EQ(file.Failure(), c.failure);
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.name == c.name; });
    // missing.png has no entry in the listing, so only its opening is checked.
    if (entry == entries.end()) continue;
    EXPECT_EQ(entry->isSpecial, c.listedAsSpecial);
    // The three links are zero, link.png and dangling.png. Being a link and being special are
    // separate flags, and zero has both.
    EXPECT_EQ(entry->isLink, std::wstring(c.name) == L"zero" || std::wstring(c.name).find(L"link") == 0 ||
                                 std::wstring(c.name) == L"dangling.png");
  }
}
#endif

TEST(FileManager, TestsCanReplaceTheLaunch) {
  std::vector<std::wstring> opened;
  platform::SetFileManagerLauncher([&](const std::wstring& path) { opened.push_back(path); });
  // The path holds a semicolon, spaces, a tilde and a character outside ASCII; it must arrive as
  // one unchanged string.
  platform::OpenInFileManager(L"C:\\Photos; rm -rf ~ \u65e5");
  // The launcher outlives the call that set it and refers to the local list, so it is taken out
  // before that list goes away.
  platform::SetFileManagerLauncher(nullptr);
  EXPECT_EQ(opened, (std::vector<std::wstring>{L"C:\\Photos; rm -rf ~ \u65e5"}));
}

}  // namespace

// The program itself on folders as they turn up on real disks: pipes, devices, sockets,
// files that cannot be read, and links that lead back up the tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../engine/EngineTestSupport.h"
#include "ProgramRunner.h"
#include "TempFolder.h"
#include "engine/EnginePaths.h"
#include "platform/Files.h"
#include "platform/Strings.h"

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>

#include "platform/LongPathsWin32.h"
#else
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

// A run that would wait on a file for good is ended here and fails the test.
constexpr int kPatienceSeconds = 60;

struct ProgramOutput {
  int exitCode;
  std::string out;
};

ProgramOutput RunCliProgram(const std::vector<std::wstring>& args, bool withoutRoot = false) {
  ProgramOutput result{};
  result.exitCode = RunProgram(CliProgram(), args, {&result.out, kPatienceSeconds, withoutRoot});
  return result;
}

// The report without the run's time, the carriage returns of a Windows console, and
// `root` in every path.
std::string ReportBelow(const std::string& out, const std::string& root) {
  std::string report = out.substr(0, out.rfind(", in "));
  report.erase(std::remove(report.begin(), report.end(), '\r'), report.end());
  for (size_t at = report.find(root); at != std::string::npos; at = report.find(root, at)) report.erase(at, root.size());
  return report;
}

#ifndef _WIN32

class HostileFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::CreateFolderWithParents(source));
    // The program may run as nobody: it reads the sources and writes below the folder.
    ASSERT_EQ(chmod(platform::ToUtf8(folder.Path()).c_str(), 0777), 0);
  }
  std::string Native(const std::wstring& path) const { return platform::ToUtf8(path); }

  // Runs the program with `options` from `source` into out/, one file at a time and four
  // at once: each run gives the `expected` report, exit code and number of files written.
  void ExpectAtOneAndFourAtOnce(const std::vector<std::wstring>& options, const std::string& expected, int exitCode,
                                size_t written, bool withoutRoot = false) {
    for (const int filesAtOnce : {1, 4}) {
      SCOPED_TRACE(filesAtOnce);
      const std::wstring out = folder / L"out";
      std::vector<std::wstring> args = options;
      args.insert(args.end(), {L"-j", std::to_wstring(filesAtOnce), source, out});
      const ProgramOutput result = RunCliProgram(args, withoutRoot);
      EXPECT_EQ(result.exitCode, exitCode) << result.out;
      EXPECT_EQ(ReportBelow(result.out, Native(folder.Path())), expected);
      EXPECT_EQ(CollectFiles(out).size(), written);
      platform::RemoveFolderTree(out);
    }
  }

  TempFolder folder;
  const std::wstring source = folder / L"in";
};

// Two pictures among a pipe with no writer, a link to an endless device, a socket, a
// link whose file is gone and a file nobody may read: the run ends at once, converts the
// two, says what each of the others is, and fails.
TEST_F(HostileFoldersTest, OnlyRegularFilesAreOpenedAndFilesThatCannotBeReadFail) {
  WritePicture(source + L"/a.bmp", MakeDrawing(20, 20), kImageBmp);
  WritePicture(source + L"/e.bmp", MakePhoto(30, 20), kImageBmp);
  ASSERT_EQ(mkfifo(Native(source + L"/b-pipe.png").c_str(), 0666), 0);
  ASSERT_EQ(symlink("/dev/zero", Native(source + L"/c-zero.jpg").c_str()), 0);
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = Native(source + L"/d-socket");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(symlink("deleted-meanwhile.png", Native(source + L"/f-gone.png").c_str()), 0);
  WritePicture(source + L"/g-secret.bmp", MakeDrawing(20, 20), kImageBmp);
  ASSERT_EQ(chmod(Native(source + L"/g-secret.bmp").c_str(), 0), 0);

  const std::string expected =
      "/in/a.bmp: converted -> /out/a.png\n"
      "/in/b-pipe.png: skipped: not a regular file\n"
      "/in/c-zero.jpg: skipped: not a regular file\n"
      "/in/d-socket: skipped: not a regular file\n"
      "/in/e.bmp: converted -> /out/e.png\n"
      "/in/f-gone.png: failed: cannot read the file: file not found\n"
      "/in/g-secret.bmp: failed: cannot read the file: permission denied\n"
      "converted 2, skipped 0 (already exist), skipped 3 (not regular files), not pictures 0, failed 2";
  ExpectAtOneAndFourAtOnce({L"-v", L"-f", L"png"}, expected, 1, 2, true);
  close(listening);
}

// Links back to the folder itself, to its parent and across to each other: every
// picture is converted once, each link into a folder already entered is named, and the
// run ends.
TEST_F(HostileFoldersTest, EachFolderIsEnteredOnceWhateverLinksLeadToIt) {
  WritePicture(source + L"/a.bmp", MakeDrawing(20, 20), kImageBmp);
  ASSERT_TRUE(platform::CreateFolderWithParents(source + L"/other"));
  ASSERT_TRUE(platform::CreateFolderWithParents(source + L"/sub"));
  WritePicture(source + L"/other/b.bmp", MakeDrawing(20, 20), kImageBmp);
  WritePicture(source + L"/sub/c.bmp", MakeDrawing(20, 20), kImageBmp);
  ASSERT_EQ(symlink(".", Native(source + L"/self").c_str()), 0);
  ASSERT_EQ(symlink("..", Native(source + L"/sub/up").c_str()), 0);
  ASSERT_EQ(symlink("../sub", Native(source + L"/other/to-sub").c_str()), 0);
  ASSERT_EQ(symlink("../other", Native(source + L"/sub/to-other").c_str()), 0);

  // Depth first in name order: other/to-sub reaches sub before its own name does.
  const std::string expected =
      "/in/other/to-sub/to-other: not followed (folder already visited)\n"
      "/in/other/to-sub/up: not followed (folder already visited)\n"
      "/in/self: not followed (folder already visited)\n"
      "/in/sub: not followed (folder already visited)\n"
      "/in/a.bmp: converted -> /out/a.png\n"
      "/in/other/b.bmp: converted -> /out/b.png\n"
      "/in/other/to-sub/c.bmp: converted -> /out/c.png\n"
      "converted 3, skipped 0 (already exist), not pictures 0, failed 0, links not followed 4";
  ExpectAtOneAndFourAtOnce({L"-v", L"-r", L"-f", L"png"}, expected, 0, 3);
}

// A folder nobody may list holds pictures that are lost: it is named and the run fails.
TEST_F(HostileFoldersTest, AFolderThatCannotBeListedIsReported) {
  WritePicture(source + L"/a.bmp", MakeDrawing(20, 20), kImageBmp);
  ASSERT_TRUE(platform::CreateFolderWithParents(source + L"/locked"));
  WritePicture(source + L"/locked/b.bmp", MakeDrawing(20, 20), kImageBmp);
  ASSERT_EQ(chmod(Native(source + L"/locked").c_str(), 0), 0);
  const ProgramOutput result = RunCliProgram({L"-v", L"-r", L"-f", L"png", source, folder / L"out"}, true);
  EXPECT_EQ(result.exitCode, 1) << result.out;
  EXPECT_EQ(ReportBelow(result.out, Native(folder.Path())),
            "/in/locked: failed: cannot list the folder: permission denied\n"
            "/in/a.bmp: converted -> /out/a.png\n"
            "converted 1, skipped 0 (already exist), not pictures 0, failed 0, folders not listed 1");
  ASSERT_EQ(chmod(Native(source + L"/locked").c_str(), 0755), 0);
}

// 1,500 folders deep, past the 4096 bytes one POSIX call takes: the deepest picture
// arrives in the mirrored folder like any other. (Wine takes no path that long on its
// Linux side; the Windows long paths are ProgramKeepsTheStructureOfATreeNestedPast...)
TEST(HostileFolders, ATreeFifteenHundredFoldersDeepIsConvertedToItsBottom) {
  TempFolder folder;
  std::wstring deep;
  for (int level = 0; level < 1500; ++level) deep += L"/ddd";
  const std::wstring source = folder / L"in";
  ASSERT_TRUE(platform::CreateFolderWithParents(source + deep));
  WritePicture(source + deep + L"/bottom.bmp", MakeDrawing(20, 12), kImageBmp);
  WritePicture(source + L"/top.bmp", MakeDrawing(20, 12), kImageBmp);

  const std::wstring output = folder / L"out";
  const ProgramOutput result = RunCliProgram({L"-r", L"-s", L"-f", L"png", source, output});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(result.out.rfind("converted 2, skipped 0 (already exist), not pictures 0, failed 0, in ", 0), 0u)
      << result.out;
  EXPECT_EQ(LoadPicture(output + deep + L"/bottom.png").GetWidth(), 20u);
}

#else

// A junction (a mount point) from `link` to the folder `target`; false where the system
// makes none.
bool MakeJunction(const std::wstring& link, const std::wstring& target) {
  if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
  const std::wstring substitute = L"\\??\\" + target;
  // REPARSE_DATA_BUFFER's mount-point form: the tag and lengths, then both names.
  struct MountPoint {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
    wchar_t names[1024];
  } buffer{};
  const WORD substituteBytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
  const WORD printBytes = static_cast<WORD>(target.size() * sizeof(wchar_t));
  buffer.tag = IO_REPARSE_TAG_MOUNT_POINT;
  buffer.substituteOffset = 0;
  buffer.substituteLength = substituteBytes;
  buffer.printOffset = static_cast<WORD>(substituteBytes + sizeof(wchar_t));
  buffer.printLength = printBytes;
  substitute.copy(buffer.names, substitute.size());
  target.copy(buffer.names + substitute.size() + 1, target.size());
  buffer.dataLength = static_cast<WORD>(8 + substituteBytes + printBytes + 2 * sizeof(wchar_t));
  HANDLE handle = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  const bool made = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, &buffer, 8 + buffer.dataLength, nullptr, 0,
                                    &returned, nullptr) != 0;
  CloseHandle(handle);
  return made;
}

// Another program holds a picture open and shares it with nobody: it is a picture lost,
// not a file of no format.
TEST(HostileFolders, AFileAnotherProgramLocksFails) {
  TempFolder folder;
  const std::wstring source = folder / L"in";
  ASSERT_TRUE(platform::CreateFolderWithParents(source));
  WritePicture(source + L"\\a.bmp", MakeDrawing(20, 20), kImageBmp);
  WritePicture(source + L"\\locked.bmp", MakeDrawing(20, 20), kImageBmp);
  HANDLE locked = CreateFileW((source + L"\\locked.bmp").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  const ProgramOutput result = RunCliProgram({L"-v", L"-f", L"png", source, folder / L"out"});
  CloseHandle(locked);
  EXPECT_EQ(result.exitCode, 1) << result.out;
  const std::string report = ReportBelow(result.out, platform::ToUtf8(NormaliseFolderPath(folder.Path())));
  // The Windows listing keeps the file system's order, which Wine does not sort.
  for (const char* line : {"/in/a.bmp: converted -> /out/a.png\n",
                           "/in/locked.bmp: failed: cannot read the file: in use by another program\n",
                           "\nconverted 1, skipped 0 (already exist), not pictures 0, failed 1"}) {
    EXPECT_NE(report.find(line), std::string::npos) << line << report;
  }
}

// A junction inside the tree that leads back to its top is not entered again.
TEST(HostileFolders, AJunctionLoopIsEnteredOnce) {
  TempFolder folder;
  const std::wstring source = folder / L"in";
  ASSERT_TRUE(platform::CreateFolderWithParents(source + L"\\sub"));
  WritePicture(source + L"\\a.bmp", MakeDrawing(20, 20), kImageBmp);
  WritePicture(source + L"\\sub\\b.bmp", MakeDrawing(20, 20), kImageBmp);
  if (!MakeJunction(source + L"\\sub\\loop", platform::FullPath(source))) {
    GTEST_SKIP() << "this system makes no junctions (error " << GetLastError() << ")";
  }
  const ProgramOutput result = RunCliProgram({L"-v", L"-r", L"-f", L"png", source, folder / L"out"});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  const std::string report = ReportBelow(result.out, platform::ToUtf8(NormaliseFolderPath(folder.Path())));
  for (const char* line : {"/in/sub/loop: not followed (folder already visited)\n", "/in/a.bmp: converted -> /out/a.png\n",
                           "/in/sub/b.bmp: converted -> /out/b.png\n",
                           "\nconverted 2, skipped 0 (already exist), not pictures 0, failed 0, links not followed 1"}) {
    EXPECT_NE(report.find(line), std::string::npos) << line << report;
  }
}

#endif

}  // namespace

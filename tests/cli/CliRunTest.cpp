/*
 * Runs quenvar-cli end to end on small pictures written to a temporary folder, then checks the
 * exit status, the text on both streams and the files that arrive. Tests call the tool inside this
 * process through RunCli; the interrupt tests call RunQuenvarCli with streams of their own, and
 * the last two start the built program. The fixture supplies the source folder and keeps a file
 * manager from opening. The launcher, the read hook, the environment and signals belong to the
 * whole process, so a test that changes one has to put it back before the next test starts.
 */
#include "cli/CliRun.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "../engine/EngineTestSupport.h"
#include "CliResult.h"
#include "ProgramRunner.h"
#include "TempFolder.h"
#include "TestData.h"
#include "engine/ConversionControl.h"
#include "engine/EnginePaths.h"
#include "platform/FileManager.h"
#include "platform/Strings.h"
#include "settings/StoredSettings.h"

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

namespace {

// A text stream that others can watch: `onText` sees everything written so far, on the
// writing thread.
class WatchedBuffer : public std::streambuf {
 public:
  // Set it before the stream is first written to, because Append reads it without taking the lock.
  std::function<void(const std::string&)> onText;
  std::string Text() {
    std::lock_guard guard(lock_);
    return text_;
  }

 protected:
  // The class sets up no buffer area of its own, so single characters arrive here and blocks
  // arrive in xsputn. Both go straight to Append, which lets a watcher see text without waiting
  // for a flush.
  int overflow(int c) override {
    if (c != traits_type::eof()) Append(std::string(1, static_cast<char>(c)));
    return c;
  }
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    Append(std::string(data, static_cast<size_t>(count)));
    return count;
  }

 private:
  // The callback gets a copy taken under the lock and runs after the lock is released. It may
  // therefore block, or call Text(), without stopping other threads that use this buffer; calling
  // it under the non-recursive mutex would deadlock on Text().
  void Append(const std::string& more) {
    std::string snapshot;
    {
      std::lock_guard guard(lock_);
      text_ += more;
      snapshot = text_;
    }
    if (onText) onText(snapshot);
  }
  std::mutex lock_;
  std::string text_;
};

// Counts newline characters, so a last line without one is not counted.
size_t CountLines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// Gives each test a fresh source folder with a `sub` folder in it, and a launcher that does
// nothing, so that a run asked to show its results opens no window on the machine running the
// tests.
class CliRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::CreateFolderWithParents(source + L"/sub"));
    platform::SetFileManagerLauncher([](const std::wstring&) {});
  }
  void TearDown() override { platform::SetFileManagerLauncher(nullptr); }

  // Without -r a run sees photo.jpg, drawing.bmp and readme.txt: two pictures and one file that is
  // none. With -r it also sees sub/wide.png. The counts expected in the summaries rest on this.
  void AddSamples() {
    WritePicture(source + L"/photo.jpg", MakePhoto(150, 100, 3), kImageJpg);
    WritePicture(source + L"/drawing.bmp", MakeDrawing(64, 40), kImageBmp);
    WritePicture(source + L"/sub/wide.png", MakePhoto(300, 60, 4), kImagePng);
    WriteText(source + L"/readme.txt", "not a picture");
  }

  // Must stay above `source`, whose initialiser uses it: members are initialised in the order they
  // are declared.
  TempFolder folder;
  const std::wstring source = folder / L"in";
};

// The window's way: the panels' values in the store, Convert posts the run.
void RunLikeTheWindow(SettingsStore& store) {
  // `control` is built from the other three, so it is declared last and destroyed first. The
  // processor is started before the run is posted, and stopped only after the finish has been
  // signalled, so the caller finds the output complete.
  JobProcessor processor;
  RecordingProgress progress;
  FinishedCounter finished;
  ConversionControl control(processor, progress, finished);
  processor.Start();
  control.Start(store);
  finished.WaitForFirst();
  processor.Stop();
}

// Each choice is made twice, once as options and once as the values the panels would store, and is
// converted into two separate folders whose names and bytes must then agree.
TEST_F(CliRunTest, GivesTheSameBytesAsTheWindowForTheSameChoices) {
  AddSamples();
  struct Choice {
    std::vector<std::wstring> options;
    std::function<void(SettingsStore&)> panels;
  };
  // Both halves of a row have to describe the same choice, so changing an option means changing
  // its stored value too. For example `-f png` is Format 4, and `--resize 50%` is ResizeType 1
  // with Percentage 50.
  const Choice choices[] = {
      {{L"-f", L"png", L"--resize", L"50%", L"-d", L"4", L"-r", L"-s", L"-n", L"{name}_{##}.{ext}"},
       [](SettingsStore& s) {
         s.SetInteger(keys::Format, 4);
         s.SetInteger(keys::ResizeType, 1);
         s.SetInteger(keys::Percentage, 50);
         s.SetInteger(keys::BPP, 4);
         s.SetFlag(keys::IncludingSubfolders, true);
         s.SetFlag(keys::SaveFolderStructure, true);
         s.SetString(keys::RenameCommand, L"{name}_{##}.{ext}");
       }},
      {{L"-f", L"jpg", L"--resize", L"120x120", L"--normalize", L"--negative", L"--mirror", L"-u"},
       [](SettingsStore& s) {
         // 120x120 without a suffix is the best fit, ResizeType 5, which needs both Width and
         // Height; x50 in the next choice is ResizeType 4 and needs Height alone.
         s.SetInteger(keys::Format, 3);
         s.SetInteger(keys::ResizeType, 5);
         s.SetInteger(keys::Width, 120);
         s.SetInteger(keys::Height, 120);
         s.SetFlag(keys::Normalize, true);
         s.SetFlag(keys::Negative, true);
         s.SetFlag(keys::Mirror, true);
         s.SetFlag(keys::FileNameUppercase, true);
       }},
      {{L"-f", L"gif", L"--resize", L"x50", L"--grayscale", L"--flip", L"-r"},
       [](SettingsStore& s) {
         s.SetInteger(keys::Format, 2);
         s.SetInteger(keys::ResizeType, 4);
         s.SetInteger(keys::Height, 50);
         s.SetFlag(keys::GrayScale, true);
         s.SetFlag(keys::Flip, true);
         s.SetFlag(keys::IncludingSubfolders, true);
       }},
  };
  int run = 0;
  for (const Choice& choice : choices) {
    // The counter goes up here and is reused below, giving the pairs cli1 and window1, cli2 and
    // window2, and so on. New folders for each choice keep earlier output from being skipped as
    // existing.
    const std::wstring fromCli = folder / (L"cli" + std::to_wstring(++run));
    const std::wstring fromWindow = folder / (L"window" + std::to_wstring(run));

    std::vector<std::wstring> args = choice.options;
    args.push_back(source);
    args.push_back(fromCli);
    const CliResult result = RunCli(args);
    ASSERT_EQ(result.exitCode, 0) << result.err;

    SettingsStore store;
    PutDefaults(store);
    store.SetString(keys::SourcePath, source);
    store.SetString(keys::DestPath, fromWindow);
    // The command line turns this off unless --open is given, so the window's store is set to
    // match.
    store.SetFlag(keys::NavigateAfterConversion, false);
    // Applied after the defaults, so that the choice's own values win.
    choice.panels(store);
    RunLikeTheWindow(store);

    const FileContents cliFiles = CollectFiles(fromCli);
    const FileContents windowFiles = CollectFiles(fromWindow);
    // Two empty results would also compare equal, so the comparison below proves something only
    // once files are known to exist.
    EXPECT_FALSE(cliFiles.empty());
    // Compared as a bool so that a mismatch does not print the bytes of whole pictures.
    EXPECT_TRUE(cliFiles == windowFiles) << "choice " << run;
  }
}

// What a user sees of a run: its verbose lines with the destination (as the run writes
// it, with "/") replaced by DEST, and the summary without its time.
std::string ReportWithout(const std::string& out, const std::string& destination) {
  // The last ", in " is the one before the time, so a file name that contains the same text
  // further up does no harm. If it is missing, rfind gives npos and the whole text is kept.
  std::string report = out.substr(0, out.rfind(", in "));
  // `destination` must not be empty: an empty string is found at every position and the loop would
  // never end.
  for (size_t at = report.find(destination); at != std::string::npos; at = report.find(destination, at)) {
    report.replace(at, destination.size(), "DEST");
  }
  return report;
}

// Runs the same job with -j 1 and with -j 4 and takes the first as the reference for exit status,
// report and files.
TEST_F(CliRunTest, FourFilesAtOnceGiveTheFilesAndReportOfOneAtATime) {
  AddSamples();
  WritePicture(source + L"/sub/photo.bmp", MakePhoto(80, 60, 5), kImageBmp);  // photo.png once more
  struct Case {
    std::vector<std::wstring> options;
    const wchar_t* existingOutput;
  };
  // Both cases have output names that depend on the order in which files are taken. Without -s,
  // photo.jpg and sub/photo.bmp both aim at photo.png; with {##} the number in the name comes from
  // a count, as in pic01.gif. `existingOutput` is a name the run will want, so that it meets a
  // file already there.
  const Case cases[] = {
      {{L"-r", L"-f", L"png", L"--resize", L"50%"}, L"drawing.png"},
      {{L"-r", L"-s", L"-f", L"gif", L"-n", L"pic{##}.{ext}"}, L"pic01.gif"},
  };
  int run = 0;
  for (const Case& c : cases) {
    ++run;
    std::map<int, CliResult> results;
    std::map<int, FileContents> files;
    for (const int filesAtOnce : {1, 4}) {
      // The folders differ by run, as in out1-1 and out1-4, so neither run finds the files of the
      // other.
      const std::wstring destination = folder / (L"out" + std::to_wstring(run) + L"-" + std::to_wstring(filesAtOnce));
      WriteText(destination + L"/" + c.existingOutput, "already here");
      std::vector<std::wstring> args = {L"-v", L"-j", std::to_wstring(filesAtOnce)};
      args.insert(args.end(), c.options.begin(), c.options.end());
      args.push_back(source);
      args.push_back(destination);
      CliResult result = RunCli(args);
      // The two destinations have different names, so the reports can be compared only after both
      // names have become DEST.
      result.out = ReportWithout(result.out, platform::ToUtf8(NormaliseFolderPath(destination)));
      results[filesAtOnce] = result;
      files[filesAtOnce] = CollectFiles(destination);
    }
    EXPECT_EQ(results[4].exitCode, results[1].exitCode) << "case " << run;
    EXPECT_EQ(results[4].out, results[1].out) << "case " << run;
    // Equal reports could both lack these lines. The two checks make sure that the skipped file
    // and the file that is no picture really took part.
    EXPECT_NE(results[1].out.find(": skipped (exists) DEST/"), std::string::npos) << results[1].out;
    EXPECT_NE(results[1].out.find("readme.txt: not a picture"), std::string::npos) << results[1].out;
    EXPECT_TRUE(files[4] == files[1]) << "case " << run;
  }
}

TEST_F(CliRunTest, DamagedPicturesFailWhileFilesOfNoFormatAreNotPictures) {
  WritePicture(source + L"/good.bmp", MakeDrawing(20, 20), kImageBmp);
  WritePicture(source + L"/whole.jpg", MakePhoto(64, 64), kImageJpg);
  WritePicture(source + L"/whole.png", MakePhoto(64, 64), kImagePng);
  // The bytes are read before the whole files are removed below, so that only the damaged copies
  // are left for the run to find.
  const std::string jpeg = FileBytes(source + L"/whole.jpg");
  std::string png = FileBytes(source + L"/whole.png");
  // The found position is that of the chunk's four-letter name, so +20 lands 16 bytes into the
  // data that follows it.
  png[png.find("IDAT") + 20] ^= 0x55;  // compressed data that no longer matches its checksum
  const std::string heic = FileBytes(TestDataFile(L"imaging/photo.heic"));
  ASSERT_TRUE(platform::RemoveFile(source + L"/whole.jpg"));
  ASSERT_TRUE(platform::RemoveFile(source + L"/whole.png"));
  // Half a file still has its opening bytes, so its format is recognised and decoding it fails.
  // The shopping list and the empty file have no such bytes and count as no picture, whatever
  // their extension says.
  WriteText(source + L"/cut.jpg", jpeg.substr(0, jpeg.size() / 2));
  WriteText(source + L"/corrupt.png", png);
  WriteText(source + L"/cut.heic", heic.substr(0, heic.size() / 2));
  WriteText(source + L"/notes.jpg", "Shopping list: bread, milk, apples\n");
  WriteText(source + L"/empty.png", "");

  const std::wstring out = folder / L"out";
  const CliResult result = RunCli({L"-v", source, out});
  // Failures set the status to 1 but do not stop the run: good.bmp is still converted.
  EXPECT_EQ(result.exitCode, 1);
  for (const char* line : {"/cut.jpg: failed: ", "/corrupt.png: failed: ", "/cut.heic: failed: HEIF: ",
                           "/notes.jpg: not a picture\n", "/empty.png: not a picture\n"}) {
    EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
  }
  // Each failure says why, and no damaged file leaves an output behind.
  EXPECT_EQ(result.out.find(": failed: \n"), std::string::npos) << result.out;
  // The reason has to come from reading the damaged picture, not from a later attempt to write a
  // result.
  EXPECT_EQ(result.out.find(": failed: cannot write"), std::string::npos) << result.out;
  const FileContents written = CollectFiles(out);
  // Has to be an ASSERT, because the next line dereferences begin(), which an empty result does
  // not have.
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written.begin()->first, L"/good.bmp");
  // The three failures are cut.jpg, corrupt.png and cut.heic; the two that are not pictures are
  // notes.jpg and empty.png.
  EXPECT_NE(result.out.find("converted 1, skipped 0 (already exist), not pictures 2, failed 3, in "),
            std::string::npos)
      << result.out;

  // Files that are no pictures at all fail nothing.
  const std::wstring plain = folder / L"plain";
  WriteText(plain + L"/notes.jpg", "Shopping list: bread, milk, apples\n");
  WritePicture(plain + L"/good.bmp", MakeDrawing(20, 20), kImageBmp);
  const CliResult plainResult = RunCli({plain, folder / L"plain-out"});
  EXPECT_EQ(plainResult.exitCode, 0);
  // rfind with position 0 can match only at the very start, so a result of 0 means "begins with".
  // Without -v nothing may come before the summary.
  EXPECT_EQ(plainResult.out.rfind("converted 1, skipped 0 (already exist), not pictures 1, failed 0, in ", 0), 0u)
      << plainResult.out;
}

TEST_F(CliRunTest, ConvertsAFolderOfCameraAndWebPicturesToJpeg) {
  const std::wstring files[] = {L"photo.heic", L"photo.avif", L"photo-lossy.webp", L"drawing-lossless.webp",
                                L"animation.webp"};
  // Each under a title of its own: photo.heic becomes photo-heic.heic.
  const auto title = [](const std::wstring& file) {
    const size_t dot = file.rfind(L'.');
    return file.substr(0, dot) + L"-" + file.substr(dot + 1);
  };
  for (const std::wstring& file : files) {
    // drawing-lossless.webp, for instance, is copied as drawing-lossless-webp.webp. With their
    // plain names photo.heic and photo.avif would both aim at photo.jpg and the count of five
    // could not be reached.
    WriteText(source + L"/" + title(file) + file.substr(file.rfind(L'.')), FileBytes(TestDataFile(L"imaging/" + file)));
  }
  const std::wstring out = folder / L"out";
  const CliResult result = RunCli({L"-f", L"jpg", source, out});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out.rfind("converted 5, skipped 0 (already exist), not pictures 0, failed 0, in ", 0), 0u)
      << result.out;
  for (const std::wstring& file : files) {
    const CxImage converted = LoadPicture(out + L"/" + title(file) + L".jpg");
    EXPECT_EQ(converted.GetType(), kImageJpg);
    // No resize is asked for, so this is the width of the source pictures themselves; a new test
    // picture in the list must be 48 pixels wide too.
    EXPECT_EQ(converted.GetWidth(), 48u);
  }
}

TEST_F(CliRunTest, DestinationThatCannotBeWrittenFailsWithTheReason) {
  WritePicture(source + L"/a.bmp", MakeDrawing(20, 20), kImageBmp);
  // A path that leads through an ordinary file cannot be created by anyone, so the failure does
  // not depend on the permissions of the user running the tests.
  WriteText(folder / L"plain-file", "a file, not a folder");
  const CliResult result = RunCli({L"-v", L"-f", L"png", source, folder / L"plain-file/out"});
  EXPECT_EQ(result.exitCode, 1);
  // The picture itself could be read, so it must be counted as failed and not as "not a picture".
  EXPECT_NE(result.out.find("a.bmp: failed: "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("converted 0, skipped 0 (already exist), not pictures 0, failed 1, in "),
            std::string::npos)
      << result.out;
}

TEST_F(CliRunTest, SecondRunSkipsWhatExistsAndOverwriteReplacesIt) {
  AddSamples();
  const std::wstring out = folder / L"out";
  EXPECT_EQ(RunCli({L"-f", L"png", source, out}).exitCode, 0);
  CliResult again = RunCli({L"-f", L"png", source, out});
  // Finding the output already there is no failure, so the status stays 0.
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.out.rfind("converted 0, skipped 2 (already exist), not pictures 1, failed 0, in ", 0), 0u)
      << again.out;
  again = RunCli({L"-o", L"-f", L"png", source, out});
  EXPECT_EQ(again.out.rfind("converted 2, skipped 0", 0), 0u) << again.out;
  EXPECT_EQ(CountLines(again.out), 1u);  // the summary alone without -v
}

TEST_F(CliRunTest, ListFormatsShowsWhatEachFormatReadsAndWrites) {
  const CliResult result = RunCli({L"--list-formats"});
  EXPECT_EQ(result.exitCode, 0);
  // Whole rows with their padding and line end, so a column that moves fails the test as well as a
  // wrong entry. Formats that can be read but have no number for -f appear as "(not in the list)".
  const char* lines[] = {
      "    -f    output format           reads                  writes\n",
      " 0  keep  Remain original format\n",
      " 1  bmp   BMP files               BMP                    1, 4, 8, 24 bits\n",
      " 3  jpg   JPG files               JPEG                   8, 24 bits\n",
      "10  pgx   PGX files               PGX                    8 bits\n",
      "12  wbmp  WBMP files              WBMP                   1 bit\n",
      "14  wmf   WMF EMF files           WMF/EMF                no\n",
      "15  webp  WebP files              WebP                   1, 4, 8, 24 bits\n",
      "          (not in the list)       Sun raster             8, 24 bits\n",
      "          (not in the list)       HEIF                   no\n",
      "16  avif  AVIF files              AVIF                   24 bits\n",
      "17  jxl   JPEG XL files           JPEG XL                1, 4, 8, 24 bits\n",
  };
  for (const char* line : lines) EXPECT_NE(result.out.find(line), std::string::npos) << line << result.out;
}

TEST_F(CliRunTest, UsageErrorsExitWithTwoAndOneLine) {
  // Where a source is given next to a bad option it exists, so the option is the one thing wrong.
  // The last case is well formed but names a folder that is not there.
  const std::vector<std::vector<std::wstring>> cases = {
      {},
      {L"--frobnicate", source},
      {L"--resize", L"fifty", source},
      {L"-f", L"heic", source},
      {folder / L"no-such-folder"},
  };
  for (const auto& args : cases) {
    const CliResult result = RunCli(args);
    EXPECT_EQ(result.exitCode, 2) << testing::PrintToString(args);
    EXPECT_EQ(CountLines(result.err), 1u) << result.err;
    EXPECT_EQ(result.err.rfind("quenvar-cli: ", 0), 0u) << result.err;
    // The complaint goes to the error stream alone, so a script that reads the output gets nothing
    // it could take for a report.
    EXPECT_TRUE(result.out.empty()) << result.out;
  }
}

TEST_F(CliRunTest, SaveStoresTheChoicesAndSavedStartsFromThem) {
#ifndef _WIN32
  TempFolder config;
  // Set before the first save, so that the test works on settings in its own folder and not on
  // those of the user running it. The final 1 replaces a value that is already set.
  setenv("XDG_CONFIG_HOME", platform::ToUtf8(config.Path()).c_str(), 1);
#endif
  SettingsStore before;
  PutDefaults(before);
  // The window's folded panel and ticked presets survive --save.
  before.SetFlag(keys::Panel(3), true);
  // The run below has no option for this or for the panel, so both can survive only if --save
  // leaves alone what it was not told to change.
  before.SetString(keys::AlsoWrite, L"Web - AVIF 1920\\");
  before.SaveToRegistry(kSettingsSubPath);

  WritePicture(source + L"/a.bmp", MakeDrawing(20, 20), kImageBmp);
  ASSERT_EQ(RunCli({L"--save", L"-f", L"gif", L"-d", L"8", L"--mirror", source, folder / L"first"}).exitCode, 0);
  // A new store with defaults, so that the values checked next can have come only from what was
  // saved.
  SettingsStore saved;
  PutDefaults(saved);
  saved.LoadFromRegistry(kSettingsSubPath);
  EXPECT_EQ(saved.Integers(keys::Format), 2);
  EXPECT_EQ(saved.Integers(keys::BPP), 8);
  EXPECT_TRUE(saved.Flags(keys::Mirror));
  EXPECT_TRUE(saved.Flags(keys::Panel(3)));
  EXPECT_EQ(saved.Strings(keys::AlsoWrite), L"Web - AVIF 1920\\");
  EXPECT_EQ(saved.Strings(keys::DestPath), folder / L"first");

  // No format, depth or mirror is given here. Equal bytes with the first run show that all three
  // came from the saved settings, while the destination on the command line replaced the saved
  // one.
  ASSERT_EQ(RunCli({L"--saved", source, folder / L"second"}).exitCode, 0);
  EXPECT_EQ(LoadPicture(folder / L"second/a.gif").GetType(), kImageGif);
  EXPECT_EQ(FileBytes(folder / L"second/a.gif"), FileBytes(folder / L"first/a.gif"));
#ifndef _WIN32
  unsetenv("XDG_CONFIG_HOME");
#endif
}

#ifndef _WIN32
// A real Ctrl+C while file 1 of 12 is reported: the files begun by then are finished,
// the rest dropped, and the summary still comes.
// The run waits in the report of file 1 until the bar shows the cancel.
TEST_F(CliRunTest, InterruptCancelsLikeTheCancelButton) {
  // Numbering from 10 gives f10 to f21, all with two digits, so the order of the names is the
  // order of the numbers.
  for (int i = 0; i < 12; ++i) {
    WritePicture(source + L"/f" + std::to_wstring(i + 10) + L".bmp", MakeDrawing(20, 20), kImageBmp);
  }
  for (const int filesAtOnce : {1, 3}) {
    WatchedBuffer outBuffer;
    WatchedBuffer errBuffer;
    std::ostream out(&outBuffer);
    std::ostream err(&errBuffer);
    std::mutex lock;
    std::condition_variable changed;
    bool cancelShown = false;
    bool interrupted = false;
    errBuffer.onText = [&](const std::string& text) {
      // The bar is at 0 once after the listing and again after the cancel.
      size_t zeros = 0;
      for (size_t at = text.find("] 0/12"); at != std::string::npos; at = text.find("] 0/12", at + 1)) ++zeros;
      if (zeros < 2) return;
      // The flag is set under the lock that the waiting thread holds while it tests it, so the
      // change cannot slip in between that test and its sleep.
      std::lock_guard guard(lock);
      cancelShown = true;
      changed.notify_all();
    };
    outBuffer.onText = [&](const std::string& text) {
      // Waits for a line end so that the report of file 1 is complete, and interrupts once only,
      // although later reports come through here again.
      if (interrupted || text.find('\n') == std::string::npos) return;
      interrupted = true;
      kill(getpid(), SIGINT);
      std::unique_lock guard(lock);
      // The condition is tested first, so a bar that was redrawn before this thread began to wait
      // is not missed.
      changed.wait(guard, [&] { return cancelShown; });
    };
    const std::wstring destination = folder / (L"out" + std::to_wstring(filesAtOnce));

    // Both interrupt tests pass true as the last value, where RunCli passes false. This one also
    // passes true before it, and it is the one that waits for the bar.
    const int code =
        RunQuenvarCli({L"-v", L"-j", std::to_wstring(filesAtOnce), source, destination}, {out, err, true, true});

    // A cancel alone is not a failure.
    EXPECT_EQ(code, 0);
    // How many files the other threads have begun by the time file 1 is reported depends
    // on the scheduler: at least file 1, only file 1 when the thread that reports it is
    // the run's only one, and always the first ones.
    int begun = 0;
    while (begun < 12 && platform::FileExists(destination + L"/f" + std::to_wstring(begun + 10) + L".bmp")) ++begun;
    EXPECT_GE(begun, 1) << filesAtOnce << " at once";
    if (filesAtOnce == 1) {
      EXPECT_EQ(begun, 1);
    }
    // Together with the count above this rules out gaps: if f10 and f11 exist and f12 does not,
    // none of f13 to f21 may exist either.
    for (int i = begun; i < 12; ++i) {
      EXPECT_FALSE(platform::FileExists(destination + L"/f" + std::to_wstring(i + 10) + L".bmp"))
          << "file " << i << " with " << filesAtOnce << " at once";
    }
    const std::string summary = "converted " + std::to_string(begun) +
                                ", skipped 0 (already exist), not pictures 0, failed 0, in ";
    EXPECT_NE(outBuffer.Text().find(summary), std::string::npos) << outBuffer.Text();
  }
}

// Ctrl+C while the system holds a file up, as a hung network share would: the run gives
// up on it after a few seconds, reports it as failed and ends with its summary.
TEST_F(CliRunTest, InterruptEndsARunWhoseFileTheSystemHoldsUp) {
  // The names sort so that with -j 1 a.bmp is done before the held file is opened and c.bmp is
  // still waiting behind it.
  for (const wchar_t* name : {L"a.bmp", L"b-held.bmp", L"c.bmp"}) {
    WritePicture(source + L"/" + name, MakeDrawing(20, 20), kImageBmp);
  }
  // Held for good: the thread stays so until the process ends, touching nothing.
  const auto never = std::make_shared<Latch>();
  // The signal is sent by the thread that is about to be stuck, so the cancel is sure to arrive
  // while the file is being opened. Other paths return at once and are read as usual.
  platform::SetOpenForReadingHook([never, held = source + L"/b-held.bmp"](const std::wstring& path) {
    if (path != held) return;
    kill(getpid(), SIGINT);
    never->Wait();
  });
  std::ostringstream out;
  std::ostringstream err;
  const int code = RunQuenvarCli({L"-v", L"-j", L"1", source, folder / L"out"}, {out, err, false, true});
  // The hook serves the whole process, so it is removed before the checks and cannot hold up the
  // files of a later test.
  platform::SetOpenForReadingHook(nullptr);
  // Unlike a plain cancel, this run has a file that counts as failed, so the status is 1. c.bmp
  // was never begun and appears in none of the counts.
  EXPECT_EQ(code, 1);
  EXPECT_NE(out.str().find("/b-held.bmp: failed: the system did not give the file back before the run was "
                           "cancelled\nconverted 1, skipped 0 (already exist), not pictures 0, failed 1, in "),
            std::string::npos)
      << out.str();
  EXPECT_FALSE(platform::FileExists(folder / L"out/c.bmp"));
}
#endif

// The program itself, started with a folder name outside ASCII (under LANG=C natively).
TEST_F(CliRunTest, ProgramTakesNamesOutsideAscii) {
  const std::wstring named = folder / L"Caf\u00e9_\u65e5\u672c";
  ASSERT_TRUE(platform::CreateFolderWithParents(named));
  WritePicture(named + L"/\u00e9t\u00e9.bmp", MakeDrawing(20, 20), kImageBmp);
  // A separate process receives its arguments from the system, so this covers the decoding of
  // names that RunCli, which passes wide strings directly, leaves out.
  const int code = RunProgram(CliProgram(), {L"-q", L"-f", L"png", named, named + L"/out"});
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(platform::FileExists(named + L"/out/\u00e9t\u00e9.png"));
}

// A tree whose deepest pictures lie past 300 characters, under names outside ASCII,
// converted by the program itself with its folder structure: every picture arrives under
// the same relative name, natively and on Windows alike.
TEST_F(CliRunTest, ProgramKeepsTheStructureOfATreeNestedPastThreeHundredCharacters) {
  std::wstring deep;
  for (int level = 0; level < 7; ++level) {
    // Each level adds 45 characters, a slash and a name of 44, so seven levels come to 315 before
    // the source folder is counted. Each name on its own stays well within the usual limit for one
    // name.
    deep += L"/Caf\u00e9 \u65e5\u672c " + std::wstring(36, static_cast<wchar_t>(L'a' + level));
  }
  ASSERT_GT((source + deep).size(), 300u);
  // The search starts at 1 to pass the leading slash, so this is the first folder of the chain.
  // The pictures then lie at the top, one level down and seven levels down.
  const std::wstring firstLevel = deep.substr(0, deep.find(L'/', 1));
  const std::wstring pictures[] = {L"/top", firstLevel + L"/\u00e9t\u00e9", deep + L"/\u03a9mega \u0416"};
  for (const std::wstring& picture : pictures) {
    const std::wstring path = source + picture + L".bmp";
    ASSERT_TRUE(platform::CreateFolderWithParents(path.substr(0, path.rfind(L'/'))));
    WritePicture(path, MakeDrawing(20, 12), kImageBmp);
  }

  // Lies beside the source folder, not in it, so that -r does not pick up the pictures being
  // written.
  const std::wstring output = folder / L"out";
  EXPECT_EQ(RunProgram(CliProgram(), {L"-q", L"-r", L"-s", L"-f", L"png", source, output}), 0);
  const FileContents written = CollectFiles(output);
  std::vector<std::wstring> names;
  for (const auto& [name, bytes] : written) {
    names.push_back(name);
    // A PNG file starts with one byte that is not text, followed by the letters PNG.
    EXPECT_EQ(bytes.substr(1, 3), "PNG") << platform::ToUtf8(name);
  }
  std::vector<std::wstring> expected;
  for (const std::wstring& picture : pictures) expected.push_back(picture + L".png");
  // `written` gives its names in sorted order, so the expected ones have to be sorted in the same
  // way.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

}  // namespace

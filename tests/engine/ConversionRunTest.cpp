/*
 * Runs whole conversions on small folders of drawn pictures and checks what they leave behind: the
 * files, the reported progress, the outcome of each file and the folder opened at the end. A test
 * puts its settings into a store and starts a ConversionControl, whose jobs run on a
 * JobProcessor's worker thread. It then waits for the finish and stops the processor before it
 * reads what the worker recorded, since those vectors have no lock of their own. Tests that hold
 * up or cancel a run do so from the progress callback or by driving ConvertJob directly.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "TempFolder.h"
#include "engine/ConversionControl.h"
#include "engine/ConvertJob.h"
#include "engine/EnginePaths.h"
#include "imaging/picture/ImageTypes.h"
#include "platform/FileManager.h"
#include "platform/Files.h"
#include "settings/StoredSettings.h"

namespace {

// Gives each test a fresh source folder, a destination path that does not exist yet, and default
// settings that point at both. A test that needs several runs builds a processor, counter and
// control for each of them, and uses the members here for one run at most.
class ConversionRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::CreateFolderWithParents(source));
    PutDefaults(store);
    store.SetString(keys::SourcePath, source);
    store.SetString(keys::DestPath, destination);
    store.SetFlag(keys::NavigateAfterConversion, false);
    // Takes the place of the real file manager, so that a run records the folder it would open and
    // no window appears.
    platform::SetFileManagerLauncher([this](const std::wstring& path) { opened.push_back(path); });
  }
  void TearDown() override {
    // The worker goes first: a job still running could otherwise call the launcher while it is
    // being reset, or after this fixture is gone.
    processor.Stop();
    platform::SetFileManagerLauncher(nullptr);
  }

  // One run from Convert to its end.
  void RunToTheEnd() {
    // The settings must be complete before this call. Once it returns, the worker is stopped and
    // the test can read opened, log and its own captured variables without a lock.
    processor.Start();
    control.Start(store);
    finished.WaitForFirst();
    processor.Stop();  // returns once the job that said "finished" has returned
  }

  void AddPicture(const std::wstring& relativePath) {
    WritePicture(source + L"/" + relativePath, MakeDrawing(24, 16), kImageBmp);
  }

  // Cuts the source folder off each path but keeps the separator, so in/m/b.bmp is compared as
  // /m/b.bmp.
  std::vector<std::wstring> SourcesInReportedOrder() {
    std::vector<std::wstring> paths;
    for (const auto& entry : log.entries) paths.push_back(entry.sourcePath.substr(source.size()));
    return paths;
  }

  // The order of the members matters: both paths are built from folder, and control holds on to
  // the objects declared before it, so it is built last and destroyed first.
  TempFolder folder;
  const std::wstring source = folder / L"in";
  const std::wstring destination = folder / L"out";
  SettingsStore store;
  std::vector<std::wstring> opened;  // written on the worker, read after Stop
  JobProcessor processor;
  RecordingProgress progress;
  FinishedCounter finished;
  OutcomeLog log;
  ConversionControl control{processor, progress, finished, &log};
};

using Events = std::vector<std::string>;

TEST_F(ConversionRunTest, ThreeFilesMoveTheBarToOneTwoThreeBeforeEachFile) {
  for (const wchar_t* name : {L"a.bmp", L"b.bmp", L"c.bmp"}) AddPicture(name);
  store.SetFlag(keys::NavigateAfterConversion, true);
  store.SetString(keys::DestPath, destination + L"\\");
  std::vector<bool> existedBefore;
  progress.onPosition = [&](int position) {
    // Position n is announced before file n is written: at position 1 the callback looks for
    // a.bmp, at 3 for c.bmp, and finds neither. Position 0 only resets the bar and belongs to no
    // file.
    if (position > 0) existedBefore.push_back(platform::FileExists(destination + L"/" + L"abc"[position - 1] + L".bmp"));
  };

  RunToTheEnd();

  EXPECT_EQ(progress.Events(), (Events{"range 0 3", "position 0", "position 1", "position 2", "position 3"}));
  EXPECT_EQ(existedBefore, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(finished.Count(), 1);
  for (const wchar_t* name : {L"/a.bmp", L"/b.bmp", L"/c.bmp"}) EXPECT_TRUE(platform::FileExists(destination + name));
  EXPECT_EQ(opened, (std::vector<std::wstring>{destination + L"\\"}));  // as stored, not normalised
}

// With nothing to convert, the range is 0 to 0 and no position follows the first, yet the end of
// the run is reported once and the destination is opened as after any other run.
TEST_F(ConversionRunTest, EmptyFolderEndsAtOnceAndStillOpensTheDestination) {
  store.SetFlag(keys::NavigateAfterConversion, true);
  RunToTheEnd();
  EXPECT_EQ(progress.Events(), (Events{"range 0 0", "position 0"}));
  EXPECT_EQ(finished.Count(), 1);
  EXPECT_TRUE(platform::IsFolder(destination));  // created at the start of the run
  EXPECT_EQ(opened, (std::vector<std::wstring>{destination}));
}

// A source folder that is not there gives the same events as an empty one, and the run still
// reports its end, so whoever waits for it is not left waiting.
TEST_F(ConversionRunTest, MissingSourceFolderEndsWithAnEmptyRange) {
  store.SetString(keys::SourcePath, folder / L"missing");
  RunToTheEnd();
  EXPECT_EQ(progress.Events(), (Events{"range 0 0", "position 0"}));
  EXPECT_EQ(finished.Count(), 1);
}

TEST_F(ConversionRunTest, MoreFilesThanSixteenBitsCanCountGiveTheBarTheirWholeCount) {
#ifdef _WIN32
  // Wine makes and reads 70,000 files in many minutes; the window's bar is shown to take
  // such counts by ControlBarTest.BarTakesCountsPastSixteenBits.
  GTEST_SKIP() << "too slow under Wine";
#endif
  constexpr int kFiles = 70000;
  // Empty files are enough, because the bar counts the files listed, whether or not they turn out
  // to be pictures.
  for (int i = 0; i < kFiles; ++i) {
    FILE* file = platform::OpenFile(source + L"/" + std::to_wstring(i), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }
  RunToTheEnd();
  const Events events = progress.Events();
  // The range and position 0 come before the 70,000 file positions. The size is asserted because
  // the indexes below would otherwise run past the end.
  ASSERT_EQ(events.size(), kFiles + 2u);
  EXPECT_EQ(events[0], "range 0 70000");
  EXPECT_EQ(events[1], "position 0");
  // events[2] is position 1, so position n stands at index n + 1. 65536 is the first count that
  // sixteen bits cannot hold; cut to them it would read as position 0.
  EXPECT_EQ(events[2 + 65535], "position 65536");
  EXPECT_EQ(events.back(), "position 70000");
  EXPECT_EQ(finished.Count(), 1);
}

TEST_F(ConversionRunTest, TextFileCountsInTheProgressButIsNotWritten) {
  AddPicture(L"a.bmp");
  WriteText(source + L"/notes.txt", "hello\n");
  AddPicture(L"z.bmp");
  RunToTheEnd();
  EXPECT_EQ(progress.Events(), (Events{"range 0 3", "position 0", "position 1", "position 2", "position 3"}));
  EXPECT_TRUE(platform::FileExists(destination + L"/a.bmp"));
  EXPECT_FALSE(platform::FileExists(destination + L"/notes.txt"));
  ASSERT_EQ(log.entries.size(), 3u);
  // A file that is no picture still gets its entry in the log. Index 1 relies on the order a.bmp,
  // notes.txt, z.bmp.
  EXPECT_EQ(log.entries[1].outcome.result, FileOutcome::NotAPicture);
}

TEST_F(ConversionRunTest, SubfoldersAreListedDepthFirstWhereTheyStand) {
  AddPicture(L"a.bmp");
  ASSERT_TRUE(platform::CreateFolderWithParents(source + L"/m/deep"));
  AddPicture(L"m/b.bmp");
  AddPicture(L"m/deep/c.bmp");
  // The folder m lies between a.bmp and z.bmp by name, so its files must be reported between them
  // and not before or after all the files of the top folder.
  AddPicture(L"z.bmp");

  // The sources are compared in order; the outputs are only looked up below the run's destination.
  // The last two cases list the same sources and differ in where m/b.bmp goes: to b.bmp or to
  // m/b.bmp.
  struct Case {
    bool includeSubfolders;
    bool saveFolderStructure;
    std::vector<std::wstring> expectedSources;
    std::vector<std::wstring> expectedOutputs;
  };
  const Case cases[] = {
      {false, false, {L"/a.bmp", L"/z.bmp"}, {L"/a.bmp", L"/z.bmp"}},
      {true, false, {L"/a.bmp", L"/m/b.bmp", L"/m/deep/c.bmp", L"/z.bmp"}, {L"/a.bmp", L"/b.bmp", L"/c.bmp", L"/z.bmp"}},
      {true, true, {L"/a.bmp", L"/m/b.bmp", L"/m/deep/c.bmp", L"/z.bmp"},
       {L"/a.bmp", L"/m/b.bmp", L"/m/deep/c.bmp", L"/z.bmp"}},
  };
  int run = 0;
  for (const Case& c : cases) {
    JobProcessor runProcessor;
    FinishedCounter runFinished;
    OutcomeLog runLog;
    ConversionControl runControl(runProcessor, progress, runFinished, &runLog);
    // Each run writes to a folder of its own, ending in 1, 2 or 3, so a file left by an earlier
    // case cannot satisfy the checks of a later one.
    const std::wstring runDestination = destination + std::to_wstring(++run);
    store.SetString(keys::DestPath, runDestination);
    store.SetFlag(keys::IncludingSubfolders, c.includeSubfolders);
    store.SetFlag(keys::SaveFolderStructure, c.saveFolderStructure);
    runProcessor.Start();
    runControl.Start(store);
    runFinished.WaitForFirst();
    runProcessor.Stop();

    std::vector<std::wstring> sources;
    for (const auto& entry : runLog.entries) {
      sources.push_back(entry.sourcePath.substr(source.size()));
      EXPECT_EQ(entry.outcome.result, FileOutcome::Converted);
    }
    EXPECT_EQ(sources, c.expectedSources) << "run " << run;
    for (const std::wstring& output : c.expectedOutputs) {
      EXPECT_TRUE(platform::FileExists(runDestination + output)) << "run " << run;
    }
    // Without the folder structure the files of m land at the top, and not even an empty m may be
    // created.
    EXPECT_EQ(platform::IsFolder(runDestination + L"/m"), c.saveFolderStructure) << "run " << run;
  }
}

TEST_F(ConversionRunTest, ChosenFilesAloneAreConvertedAndTheBarCountsOnlyThem) {
  AddPicture(L"a.bmp");
  AddPicture(L"b b & c.bmp");
  AddPicture(L"z.bmp");
  ASSERT_TRUE(platform::CreateFolderWithParents(source + L"/m"));
  // Has the same name as a chosen file, so a search that went into subfolders would show up as a
  // third source.
  AddPicture(L"m/a.bmp");
  // Subfolders are not listed for chosen files, even when the settings include them; a
  // chosen name that is no longer there is simply not found.
  store.SetFlag(keys::IncludingSubfolders, true);
  processor.Start();
  control.Start(store, {L"a.bmp", L"b b & c.bmp", L"gone.bmp"});
  finished.WaitForFirst();
  processor.Stop();

  EXPECT_EQ(SourcesInReportedOrder(), (std::vector<std::wstring>{L"/a.bmp", L"/b b & c.bmp"}));
  // The range counts the two files found, not the three names asked for.
  EXPECT_EQ(progress.Events(), (Events{"range 0 2", "position 0", "position 1", "position 2"}));
  EXPECT_TRUE(platform::FileExists(destination + L"/a.bmp"));
  EXPECT_TRUE(platform::FileExists(destination + L"/b b & c.bmp"));
  EXPECT_FALSE(platform::FileExists(destination + L"/z.bmp"));
}

TEST_F(ConversionRunTest, RemainOriginalFormatKeepsEachSourceExtensionAndType) {
  WritePicture(source + L"/a.gif", MakeDrawing(24, 16), kImageGif);
  WritePicture(source + L"/b.PNG", MakePhoto(24, 16), kImagePng);
  WritePicture(source + L"/c.bmp", MakePhoto(24, 16), kImageBmp);
  // Format 0 keeps the type of each source, so one run writes three types. The type is read back
  // from the written file, since the extension alone would not prove it.
  store.SetInteger(keys::Format, 0);
  RunToTheEnd();
  EXPECT_EQ(LoadPicture(destination + L"/a.gif").GetType(), kImageGif);
  EXPECT_EQ(LoadPicture(destination + L"/b.PNG").GetType(), kImagePng);
  EXPECT_EQ(LoadPicture(destination + L"/c.bmp").GetType(), kImageBmp);
}

TEST_F(ConversionRunTest, SkippedFileUsesItsNumberAndLeavesTheExistingFileAsItWas) {
  AddPicture(L"a.bmp");
  WriteText(source + L"/b.txt", "text");
  AddPicture(L"c.bmp");
  AddPicture(L"d.bmp");
  store.SetString(keys::RenameCommand, L"{#}.{ext}");
  ASSERT_TRUE(platform::CreateFolderWithParents(destination));
  // Takes the name that the second picture will get, with bytes that are no picture, so any write
  // to it would be noticed.
  WriteText(destination + L"/1.bmp", "already here");

  RunToTheEnd();

  // a -> 0, the text file takes no number, c -> 1 (exists: skipped), d -> 2.
  EXPECT_TRUE(platform::FileExists(destination + L"/0.bmp"));
  EXPECT_EQ(FileBytes(destination + L"/1.bmp"), "already here");
  EXPECT_TRUE(platform::FileExists(destination + L"/2.bmp"));
  EXPECT_FALSE(platform::FileExists(destination + L"/3.bmp"));
  ASSERT_EQ(log.entries.size(), 4u);
  // Entries count every listed file while numbers count only pictures: c.bmp has entry 2 but
  // number 1.
  EXPECT_EQ(log.entries[2].outcome.result, FileOutcome::SkippedExisting);
}

TEST_F(ConversionRunTest, DestinationEqualToSourceReplacesEachSourceUnlessTheSaveFails) {
  WritePicture(source + L"/a.bmp", MakePhoto(40, 30), kImageBmp);
  WritePicture(source + L"/b.bmp", MakePhoto(40, 30, 2), kImageBmp);
  const std::string originalA = FileBytes(source + L"/a.bmp");
  const std::string originalB = FileBytes(source + L"/b.bmp");
  store.SetString(keys::DestPath, source);
  store.SetFlag(keys::OverwriteExistingFile, true);
  // Makes a successful save change the pixels. Otherwise a source written again in its own format
  // could come out with the same bytes, and the checks for a change would prove nothing.
  store.SetFlag(keys::Negative, true);

  // WMF cannot be written: every save fails and the sources stay as they were.
  store.SetInteger(keys::Format, 14);
  // Keeps a.bmp and b.bmp as the output names although the format is another one, so that the
  // failing saves are aimed at the sources themselves.
  store.SetString(keys::RenameCommand, L"{name}.{oext}");
  {
    JobProcessor failingProcessor;
    FinishedCounter failingFinished;
    OutcomeLog failingLog;
    ConversionControl failingControl(failingProcessor, progress, failingFinished, &failingLog);
    failingProcessor.Start();
    failingControl.Start(store);
    failingFinished.WaitForFirst();
    failingProcessor.Stop();
    ASSERT_EQ(failingLog.entries.size(), 2u);
    EXPECT_EQ(failingLog.entries[0].outcome.result, FileOutcome::Failed);
  }
  EXPECT_EQ(FileBytes(source + L"/a.bmp"), originalA);
  EXPECT_EQ(FileBytes(source + L"/b.bmp"), originalB);

  store.SetInteger(keys::Format, 0);
  RunToTheEnd();
  EXPECT_NE(FileBytes(source + L"/a.bmp"), originalA);
  EXPECT_NE(FileBytes(source + L"/b.bmp"), originalB);
  // Drawn again from the same arguments and inverted, this is what a.bmp must now hold. BMP stores
  // the pixels without loss, so they can be compared exactly.
  CxImage negative = MakePhoto(40, 30);
  negative.Negative();
  EXPECT_EQ(LoadPicture(source + L"/a.bmp").GetPixelColor(5, 5), negative.GetPixelColor(5, 5));
  EXPECT_EQ(LoadPicture(source + L"/a.bmp").GetType(), kImageBmp);
}

// With several files at once, the files begun before the cancel are under way too:
// they finish whole, and nothing later starts.
TEST_F(ConversionRunTest, CancelDuringFileFiveOfTenFinishesTheFilesBegunOnly) {
  for (int i = 0; i < 10; ++i) {
    WritePicture(source + L"/f" + std::to_wstring(i) + L".bmp", MakePhoto(200, 150, i), kImageBmp);
  }
  store.SetFlag(keys::NavigateAfterConversion, true);
  store.SetFlag(keys::Negative, true);
  FileContents firstFive;
  // One at a time must come first: its five files are the reference for the run with four at once.
  for (const int filesAtOnce : {1, 4}) {
    const std::wstring runDestination = destination + std::to_wstring(filesAtOnce);
    store.SetString(keys::DestPath, runDestination);
    JobProcessor runProcessor;
    RecordingProgress runProgress;
    FinishedCounter runFinished;
    ConversionControl runControl(runProcessor, runProgress, runFinished, nullptr, filesAtOnce);
    Latch reachedFive;
    Latch cancelled;
    // Runs on the worker. The two latches fix the order: the worker says it has reached file five,
    // then stands still until the test thread has cancelled.
    runProgress.onPosition = [&](int position) {
      if (position != 5) return;
      reachedFive.Open();
      cancelled.Wait();  // the worker holds here, as it would in a synchronous send
    };

    runProcessor.Start();
    runControl.Start(store);
    reachedFive.Wait();
    // The cancel has to be complete before the worker is let go, or file six could start. It must
    // also return while the worker is held, since a Cancel that waited for the worker would hang
    // here.
    runControl.Cancel();
    cancelled.Open();
    runProcessor.Stop();
    // Stopping the processor is not enough with four at once: files already begun may still be
    // under way, and the folder can be compared only when they are written.
    runControl.FinishFilesUnderWay();

    // Files 1 to 5 whole and as with one file at a time; nothing else, not even a
    // temporary file.
    const FileContents written = CollectFiles(runDestination);
    std::vector<std::wstring> names;
    for (const auto& [name, bytes] : written) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"/f0.bmp", L"/f1.bmp", L"/f2.bmp", L"/f3.bmp", L"/f4.bmp"}))
        << filesAtOnce << " at once";
    if (filesAtOnce == 1) firstFive = written;
    EXPECT_TRUE(written == firstFive) << filesAtOnce << " at once";

    const Events events = runProgress.Events();
    // With fewer than two events, size() - 2 would wrap round to a huge index.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "position 5");
    // The cancel sets the bar back to 0 after the last position reached.
    EXPECT_EQ(events.back(), "position 0");
    EXPECT_EQ(runFinished.Count(), 1);  // from the cancel; the FinishJob never ran
  }
  // Opening the destination was switched on, but a cancelled run must not do it.
  EXPECT_TRUE(opened.empty());
}

TEST_F(ConversionRunTest, CancelDuringTheListingDoesNotReviveTheRun) {
  AddPicture(L"a.bmp");
  AddPicture(L"b.bmp");
  store.SetFlag(keys::NavigateAfterConversion, true);
  // The test builds the links of a run itself and calls the listings on its own thread. The
  // processor is not started until later, so posted jobs stay queued and the order of cancel and
  // listing does not depend on timing.
  RunSlot runs;
  RunLinks links{processor, progress, finished, runs, 2, 0, &log};

  // The cancel has come before the listing starts: it posts nothing.
  ConvertJob lateListing(links, false, store);
  runs.Cancel();
  lateListing.Run();

  // The listing posted its jobs before the cancel, but the cancel's emptying of the
  // queues came first: the jobs of the old run run and do nothing.
  ConvertJob racingListing(links, false, store);
  racingListing.Run();
  runs.Cancel();
  Latch drained;
  // A marker job: posted after the jobs of the old run, it opens the latch when the worker gets to
  // it, which shows that those before it have been dealt with.
  class OpenLatch : public Job {
   public:
    explicit OpenLatch(Latch& latch) : latch_(latch) {}
    void Run() override { latch_.Open(); }

   private:
    Latch& latch_;
  };
  processor.Post(2, new OpenLatch(drained));
  processor.Start();
  drained.Wait();
  processor.Stop();

  EXPECT_TRUE(log.entries.empty());
  EXPECT_FALSE(platform::FileExists(destination + L"/a.bmp"));
  // Neither the late listing nor the leftover jobs may report an end. Only the run slot was
  // cancelled here, not a ConversionControl, whose Cancel reports the finish itself.
  EXPECT_EQ(finished.Count(), 0);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(progress.Events(), (Events{"range 0 2", "position 0"}));  // from the racing listing only
}

TEST_F(ConversionRunTest, SettingsChangedDuringARunDoNotChangeThatRun) {
  for (const wchar_t* name : {L"a.bmp", L"b.bmp", L"c.bmp"}) AddPicture(name);
  store.SetInteger(keys::Format, 4);
  // Position 1 comes before the first file is written, so even a.bmp would follow the new settings
  // if the run read the store again. All three must still come out as lower-case .png in the first
  // destination.
  progress.onPosition = [&](int position) {
    if (position != 1) return;
    // The window picks another folder and format while the run converts.
    store.SetString(keys::DestPath, folder / L"elsewhere");
    store.SetInteger(keys::Format, 3);
    store.SetFlag(keys::FileNameUppercase, true);
  };
  RunToTheEnd();
  for (const wchar_t* name : {L"/a.png", L"/b.png", L"/c.png"}) EXPECT_TRUE(platform::FileExists(destination + name));
  EXPECT_FALSE(platform::FileExists(folder / L"elsewhere"));
}

TEST(EnginePaths, NormaliseFolderSeparatorsAndOneTrailingSeparator) {
  EXPECT_EQ(NormaliseFolderPath(L"C:\\Photos\\"), L"C:/Photos");
  EXPECT_EQ(NormaliseFolderPath(L"C:/Photos"), L"C:/Photos");
  // Only one trailing separator is removed, so of two slashes one remains. WithBackslashes below
  // changes the separators and removes none.
  EXPECT_EQ(NormaliseFolderPath(L"C:/Photos//"), L"C:/Photos/");
  EXPECT_EQ(WithBackslashes(L"D:/out/a/b/"), L"D:\\out\\a\\b\\");
}

}  // namespace

// A run that converts several files at once gives what one file at a time gives: the
// same files, names, outcomes and progress.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "TempFolder.h"
#include "engine/ConversionControl.h"
#include "engine/FilePipeline.h"
#include "imaging/picture/ImageTypes.h"
#include "platform/FileManager.h"
#include "settings/StoredSettings.h"


namespace {

using Events = std::vector<std::string>;

// What a user can see of one run; paths below the run's own folder.
struct RunRecord {
  FileContents files;
  std::vector<FileOutcome> results;    // in reported order
  std::vector<std::wstring> outcomes;  // "source: result -> output", in reported order
  Events progress;
  int finishedCount = 0;
};

std::wstring Describe(const std::wstring& root, const OutcomeLog::Entry& entry) {
  static const wchar_t* const kResults[] = {L"converted", L"skipped", L"not a picture", L"failed",
                                            L"not a regular file"};
  std::wstring line = entry.sourcePath.substr(root.size()) + L": " + kResults[static_cast<int>(entry.outcome.result)];
  if (!entry.outcome.outputPath.empty()) line += L" -> " + entry.outcome.outputPath.substr(root.size());
  return line;
}

// Two folders of sources where names meet: a.bmp and a.png both become a.png, and so
// does sub/a.bmp when the subfolders are not mirrored; b.txt is no picture.
void MakeSources(const std::wstring& source) {
  ASSERT_TRUE(platform::CreateFolderWithParents(source + L"/sub"));
  WritePicture(source + L"/a.bmp", MakePhoto(96, 64, 1), kImageBmp);
  WritePicture(source + L"/a.png", MakePhoto(96, 64, 2), kImagePng);
  WriteText(source + L"/b.txt", "not a picture");
  WritePicture(source + L"/c.bmp", MakeDrawing(64, 40), kImageBmp);
  WritePicture(source + L"/sub/a.bmp", MakePhoto(96, 64, 3), kImageBmp);
  WritePicture(source + L"/sub/d.bmp", MakePhoto(96, 64, 4), kImageBmp);
}

// Sources where an earlier file replaces a later file's source while that source, a
// large picture, may still be loading (a.bmp writes a.png in place), and where two names
// that differ only in the case of letters outside ASCII meet in one output (the folders
// are not mirrored): one file on Windows, two elsewhere.
void MakeMeetingSources(const std::wstring& source) {
  ASSERT_TRUE(platform::CreateFolderWithParents(source + L"/sub"));
  WritePicture(source + L"/a.bmp", MakePhoto(96, 64, 1), kImageBmp);
  WritePicture(source + L"/a.png", MakePhoto(1600, 1200, 2), kImagePng);
  WritePicture(source + L"/\u0424\u043e\u0442\u043e.bmp", MakePhoto(96, 64, 3), kImageBmp);
  WritePicture(source + L"/sub/\u0444\u043e\u0442\u043e.bmp", MakePhoto(96, 64, 4), kImageBmp);
}

using MakeSourcesFunction = std::function<void(const std::wstring&)>;

// What a test does on its own thread once a run has been started.
using DuringRun = std::function<void(ConversionControl&, RecordingProgress&)>;

struct Case {
  const char* what;
  const wchar_t* renameCommand;
  bool overwrite;
  bool inPlace;                       // the destination is the source folder
  const wchar_t* existingOutput;      // written into the destination first, or null
  std::vector<FileOutcome> expected;  // per listed file
};

class FilesAtOnceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetFileManagerLauncher([](const std::wstring&) {});
  }
  void TearDown() override {
    platform::SetFileManagerLauncher(nullptr);
    FilePipeline::SetLoadGate(nullptr);
  }

  // The settings of a run of case `c` from the sources below `root`.
  static void PutSettings(const Case& c, const std::wstring& root, SettingsStore& store) {
    const std::wstring source = root + L"/in";
    PutDefaults(store);
    store.SetString(keys::SourcePath, source);
    store.SetString(keys::DestPath, c.inPlace ? source : root + L"/out");
    store.SetFlag(keys::NavigateAfterConversion, false);
    store.SetFlag(keys::IncludingSubfolders, true);
    store.SetInteger(keys::Format, 4);  // PNG
    store.SetFlag(keys::Negative, true);
    store.SetString(keys::RenameCommand, c.renameCommand);
    store.SetFlag(keys::OverwriteExistingFile, c.overwrite);
  }

  // Converts a fresh copy of the sources that `makeSources` writes below `root`.
  RunRecord Convert(const Case& c, int filesAtOnce, const std::wstring& root,
                    const MakeSourcesFunction& makeSources = MakeSources,
                    uint64_t memoryBudget = DefaultMemoryBudget(), const DuringRun& during = nullptr) {
    const std::wstring source = root + L"/in";
    const std::wstring destination = c.inPlace ? source : root + L"/out";
    makeSources(source);
    if (c.existingOutput) {
      EXPECT_TRUE(platform::CreateFolderWithParents(destination));
      WriteText(destination + L"/" + c.existingOutput, "already here");
    }
    SettingsStore store;
    PutSettings(c, root, store);

    JobProcessor processor;
    RecordingProgress progress;
    FinishedCounter finished;
    OutcomeLog log;
    ConversionControl control(processor, progress, finished, &log, filesAtOnce, memoryBudget);
    processor.Start();
    control.Start(store);
    if (during) during(control, progress);
    finished.WaitForFirst();
    processor.Stop();
    control.FinishFilesUnderWay();

    RunRecord record;
    record.files = CollectFiles(root);
    for (const auto& entry : log.entries) {
      record.results.push_back(entry.outcome.result);
      record.outcomes.push_back(Describe(root, entry));
    }
    record.progress = progress.Events();
    record.finishedCount = finished.Count();
    return record;
  }

  TempFolder folder;
};

TEST_F(FilesAtOnceTest, FourAtOnceGiveWhatOneAtATimeGives) {
  using enum FileOutcome;
  // Listing order: a.bmp, a.png, b.txt, c.bmp, sub/a.bmp, sub/d.bmp.
  const Case cases[] = {
      {"later file meets an earlier output", L"{name}.{ext}", false, false, L"c.png",
       {Converted, SkippedExisting, NotAPicture, SkippedExisting, SkippedExisting, Converted}},
      {"later file replaces an earlier output", L"{name}.{ext}", true, false, L"c.png",
       {Converted, Converted, NotAPicture, Converted, Converted, Converted}},
      {"counter skips the text file, not the existing output", L"img_{#}.{ext}", false, false, L"img_1.png",
       {Converted, SkippedExisting, NotAPicture, Converted, Converted, Converted}},
      // a.bmp writes a.png before a.png is read; sub/a.bmp writes it again after.
      {"in place", L"{name}.{ext}", true, true, nullptr,
       {Converted, Converted, NotAPicture, Converted, Converted, Converted}},
  };
  int run = 0;
  for (const Case& c : cases) {
    const std::wstring root = folder / std::to_wstring(++run);
    const RunRecord one = Convert(c, 1, root + L"-1");
    const RunRecord four = Convert(c, 4, root + L"-4");
    // The files of each run below its own folder: the same names, byte for byte.

    EXPECT_EQ(one.results, c.expected) << c.what;
    EXPECT_EQ(four.outcomes, one.outcomes) << c.what;
    EXPECT_TRUE(four.files == one.files) << c.what;
    EXPECT_EQ(four.progress, one.progress) << c.what;
    EXPECT_EQ(four.progress, (Events{"range 0 6", "position 0", "position 1", "position 2", "position 3",
                                     "position 4", "position 5", "position 6"}))
        << c.what;
    EXPECT_EQ(four.finishedCount, 1) << c.what;
  }
}

TEST_F(FilesAtOnceTest, InPlaceWhereNamesMeetFourAtOnceGiveWhatOneAtATimeGives) {
  for (const bool overwrite : {true, false}) {
    const Case c{overwrite ? "overwriting" : "keeping", L"{name}.{ext}", overwrite, true, nullptr, {}};
    const std::wstring root = folder / (overwrite ? L"overwriting" : L"keeping");
    const RunRecord one = Convert(c, 1, root + L"-1", MakeMeetingSources);
    const RunRecord four = Convert(c, 4, root + L"-4", MakeMeetingSources);
    // A budget no file fits in: one file at a time, each converted all the same.
    const RunRecord tight = Convert(c, 4, root + L"-tight", MakeMeetingSources, 1);
    for (const RunRecord* run : {&four, &tight}) {
      EXPECT_EQ(run->outcomes, one.outcomes) << c.what;
      EXPECT_TRUE(run->files == one.files) << c.what;
      EXPECT_EQ(run->progress, one.progress) << c.what;
    }
    if (overwrite) {
      EXPECT_EQ(four.results, std::vector<FileOutcome>(4, FileOutcome::Converted));
    }
  }
}

// A first file, a.bmp, that the test makes slow to load, before fast ones and a text file
// that takes no number.
void MakeSlowFirstSources(const std::wstring& source) {
  ASSERT_TRUE(platform::CreateFolderWithParents(source));
  for (const wchar_t* name : {L"a", L"b", L"c"}) {
    WritePicture(source + L"/" + name + L".bmp", MakePhoto(96, 64, name[0]), kImageBmp);
  }
  WriteText(source + L"/d.txt", "not a picture");
  for (const wchar_t* name : {L"e", L"f", L"g"}) {
    WritePicture(source + L"/" + name + L".bmp", MakePhoto(96, 64, name[0]), kImageBmp);
  }
}

#ifdef __linux__
size_t ThreadsOfThisProcess() {
  std::vector<platform::FolderEntry> entries;
  platform::ListFolder(L"/proc/self/task", entries);
  return entries.size() - 2;  // less "." and ".."
}
#endif

// While the first file loads, the run's other threads load the files after it and park
// their pictures, as long as the memory budget has room for them: no thread waits for
// the first file's turn. Their turns and writes follow once it has loaded, and give what
// one file at a time gives.
TEST_F(FilesAtOnceTest, SlowFirstFileHoldsNoLaterFileBack) {
  struct SlowCase {
    const char* what;
    int filesAtOnce;
    int budgetInHalfFiles;  // in halves of what one picture is expected to need; 0: none
    bool cancel;            // while the first file loads
    int begunWhileSlow;     // files begun (the first included) while the first loads
  };
  const SlowCase cases[] = {
      {"no budget: every later file loads meanwhile", 3, 0, false, 7},
      {"a budget of two and a half pictures: parked pictures keep theirs", 6, 5, false, 2},
      {"cancelled: the files begun finish, no other", 6, 5, true, 2},
  };
  const Case c{"numbered", L"img_{#}.{ext}", false, false, nullptr, {}};
  const RunRecord one = Convert(c, 1, folder / L"one", MakeSlowFirstSources, 0);
  SettingsStore store;
  PutSettings(c, folder / L"one", store);
  const uint64_t pictureMemory = EstimateConversionMemory(ConversionOptions::FromStore(store), folder / L"one/in/a.bmp");
  ASSERT_GT(pictureMemory, 0u);

  int run = 0;
  for (const SlowCase& slow : cases) {
    const uint64_t budget = pictureMemory * slow.budgetInHalfFiles / 2;
    const std::wstring root = folder / std::to_wstring(++run);
    Latch firstMayLoad;
    FilePipeline::SetLoadGate([&](const std::wstring& sourcePath) {
      if (sourcePath.ends_with(L"/a.bmp")) firstMayLoad.Wait();
    });
#ifdef __linux__
    const size_t threadsBefore = ThreadsOfThisProcess();
#endif
    const DuringRun during = [&](ConversionControl& control, RecordingProgress& progress) {
      // A run that holds files back never gets there.
      EXPECT_EQ(progress.WaitForPosition(slow.begunWhileSlow, std::chrono::minutes(1)), slow.begunWhileSlow)
          << slow.what;
      // Room for a fault to show: no further file begins.
      EXPECT_EQ(progress.WaitForPosition(slow.begunWhileSlow + 1, std::chrono::milliseconds(100)),
                slow.begunWhileSlow)
          << slow.what;
      // Their names wait for the first file's: nothing is written yet.
      EXPECT_TRUE(CollectFiles(root + L"/out").empty()) << slow.what;
#ifdef __linux__
      // The job processor's worker, the run's thread of reads ahead and its pool's threads.
      EXPECT_LE(ThreadsOfThisProcess(), threadsBefore + 2 + slow.filesAtOnce) << slow.what;
#endif
      if (slow.cancel) control.Cancel();
      firstMayLoad.Open();
    };
    const RunRecord record = Convert(c, slow.filesAtOnce, root, MakeSlowFirstSources, budget, during);
    FilePipeline::SetLoadGate(nullptr);

    if (!slow.cancel) {
      EXPECT_EQ(record.outcomes, one.outcomes) << slow.what;
      EXPECT_TRUE(record.files == one.files) << slow.what;
      EXPECT_EQ(record.progress, one.progress) << slow.what;
      continue;
    }
    const std::vector<std::wstring> begun(one.outcomes.begin(), one.outcomes.begin() + slow.begunWhileSlow);
    EXPECT_EQ(record.outcomes, begun) << slow.what;
    size_t written = 0;
    for (const auto& [path, bytes] : record.files) {
      EXPECT_EQ(bytes, one.files.at(path)) << slow.what;
      written += path.starts_with(L"/out/");
    }
    EXPECT_EQ(written, static_cast<size_t>(slow.begunWhileSlow)) << slow.what;  // both pictures
  }
}

}  // namespace

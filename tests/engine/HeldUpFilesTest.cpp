// A file that the system holds up, as a hung network share or a dying disk would, does
// not hold up Cancel: the run waits for it a while, reports it as failed and lets go.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "EngineTestSupport.h"
#include "TempFolder.h"
#include "engine/ConversionControl.h"
#include "engine/EnginePaths.h"
#include "imaging/picture/ImageTypes.h"
#include "platform/Files.h"
#include "settings/StoredSettings.h"

namespace {

constexpr std::chrono::milliseconds kPatience{200};

// Holds every open of `path` for good, as a file the system never gives back; tells when
// the first is held. The thread held stays so until the process ends, touching nothing.
class HeldUpFile {
 public:
  explicit HeldUpFile(const std::wstring& path) {
    platform::SetOpenForReadingHook([latches = latches_, path](const std::wstring& opened) {
      if (opened != path) return;
      latches->held.Open();
      latches->never.Wait();
    });
  }
  ~HeldUpFile() { platform::SetOpenForReadingHook(nullptr); }
  void WaitUntilHeld() { latches_->held.Wait(); }

 private:
  struct Latches {
    Latch held;
    Latch never;  // opened by no one
  };
  std::shared_ptr<Latches> latches_ = std::make_shared<Latches>();
};

// One file at a time, the held-up file is under way when the run is cancelled; several
// at a time, the worker is still sizing it up before it begins. Either way the run ends,
// and no file after it is converted.
TEST(HeldUpFiles, CancelEndsARunWhoseFileTheSystemHoldsUp) {
  for (const int filesAtOnce : {1, 3}) {
    SCOPED_TRACE(filesAtOnce);
    TempFolder folder;
    const std::wstring source = folder / L"in";
    const std::wstring destination = folder / L"out";
    ASSERT_TRUE(platform::CreateFolderWithParents(source));
    for (const wchar_t* name : {L"a.bmp", L"b-held.bmp", L"c.bmp", L"d.bmp"}) {
      WritePicture(source + L"/" + name, MakeDrawing(24, 16), kImageBmp);
    }
    SettingsStore store;
    PutDefaults(store);
    store.SetString(keys::SourcePath, source);
    store.SetString(keys::DestPath, destination);
    store.SetFlag(keys::NavigateAfterConversion, false);

    // The run names its files with "/" after the source folder as it normalised it.
    const std::wstring listed = NormaliseFolderPath(source);
    HeldUpFile held(listed + L"/b-held.bmp");
    JobProcessor processor;
    RecordingProgress progress;
    FinishedCounter finished;
    OutcomeLog log;
    {
      ConversionControl control(processor, progress, finished, &log, filesAtOnce, DefaultMemoryBudget(), kPatience);
      processor.Start();
      control.Start(store);
      held.WaitUntilHeld();
      control.Cancel();
      processor.Stop();
      control.FinishFilesUnderWay();
    }
    ASSERT_FALSE(log.entries.empty());
    EXPECT_EQ(log.entries[0].sourcePath, listed + L"/a.bmp");
    EXPECT_EQ(log.entries[0].outcome.result, FileOutcome::Converted);
    if (filesAtOnce == 1) {
      ASSERT_EQ(log.entries.size(), 2u);
      EXPECT_EQ(log.entries[1].sourcePath, listed + L"/b-held.bmp");
      EXPECT_EQ(log.entries[1].outcome.result, FileOutcome::Failed);
      EXPECT_EQ(log.entries[1].outcome.reason,
                "the system did not give the file back before the run was cancelled");
    } else {
      EXPECT_EQ(log.entries.size(), 1u) << "the held-up file never began";
    }
    for (const wchar_t* name : {L"/c.bmp", L"/d.bmp"}) EXPECT_FALSE(platform::FileExists(destination + name));
  }
}

}  // namespace

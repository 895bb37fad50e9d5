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
#include "engine/FilePipeline.h"
#include "imaging/picture/ImageTypes.h"
#include "platform/Files.h"
#include "settings/StoredSettings.h"

namespace {

constexpr std::chrono::milliseconds kPatience{200};

// Holds up for good either every open of `path`, as a file the system never gives back,
// or the pipeline's load of it, after its head was read for the memory estimate, as one
// whose share hangs between two reads; tells when the first is held. The thread held stays
// so until the process ends, touching nothing.
class HeldUpFile {
 public:
  enum class Where { Open, Load };

  HeldUpFile(Where where, const std::wstring& path) : where_(where) {
    auto hold = [latches = latches_, path](const std::wstring& held) {
      if (held != path) return;
      latches->held.Open();
      latches->never.Wait();
    };
    if (where_ == Where::Open) {
      platform::SetOpenForReadingHook(std::move(hold));
    } else {
      FilePipeline::SetLoadGate(std::move(hold));
    }
  }
  ~HeldUpFile() {
    if (where_ == Where::Open) {
      platform::SetOpenForReadingHook(nullptr);
    } else {
      FilePipeline::SetLoadGate(nullptr);
    }
  }
  void WaitUntilHeld() { latches_->held.Wait(); }

 private:
  struct Latches {
    Latch held;
    Latch never;  // opened by no one
  };
  Where where_;
  std::shared_ptr<Latches> latches_ = std::make_shared<Latches>();
};

constexpr char kHeldUpReason[] = "the system did not give the file back before the run was cancelled";

// Held at its open, one file at a time, the held-up file is under way when the run is
// cancelled; several at a time, the worker is still sizing it up before it begins. Held
// at its load, the files after it load and park their pictures behind it. Either way the
// run ends, the files begun after it fail with it, and no file after it is converted.
TEST(HeldUpFiles, CancelEndsARunWhoseFileTheSystemHoldsUp) {
  struct Case {
    HeldUpFile::Where where;
    int filesAtOnce;
    bool heldFileBegins;
  };
  for (const Case& c : {Case{HeldUpFile::Where::Open, 1, true}, Case{HeldUpFile::Where::Open, 3, false},
                        Case{HeldUpFile::Where::Load, 3, true}}) {
    SCOPED_TRACE(testing::Message() << (c.where == HeldUpFile::Where::Open ? "open" : "load") << " "
                                    << c.filesAtOnce);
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
    HeldUpFile held(c.where, listed + L"/b-held.bmp");
    JobProcessor processor;
    RecordingProgress progress;
    FinishedCounter finished;
    OutcomeLog log;
    {
      ConversionControl control(processor, progress, finished, &log, c.filesAtOnce, DefaultMemoryBudget(), kPatience);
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
    if (c.heldFileBegins) {
      ASSERT_GE(log.entries.size(), 2u);
      EXPECT_EQ(log.entries[1].sourcePath, listed + L"/b-held.bmp");
      for (size_t entry = 1; entry < log.entries.size(); ++entry) {
        EXPECT_EQ(log.entries[entry].outcome.result, FileOutcome::Failed) << entry;
        EXPECT_EQ(log.entries[entry].outcome.reason, kHeldUpReason) << entry;
      }
      if (c.filesAtOnce == 1) {
        EXPECT_EQ(log.entries.size(), 2u);
      }
    } else {
      EXPECT_EQ(log.entries.size(), 1u) << "the held-up file never began";
    }
    for (const wchar_t* name : {L"/c.bmp", L"/d.bmp"}) EXPECT_FALSE(platform::FileExists(destination + name));
  }
}

}  // namespace

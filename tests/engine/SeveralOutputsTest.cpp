// A run of several outputs reads each source once, decodes it once per distinct load its
// outputs need, and writes for each output the files that output run alone writes, with
// its own counter, reported by source in listing order and then by output.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "TempFolder.h"
#include "engine/ConversionControl.h"
#include "engine/FilePipeline.h"
#include "engine/MemoryEstimate.h"
#include "engine/RunOutputs.h"
#include "imaging/formats/jpeg/JpegHeader.h"
#include "imaging/picture/ImageTypes.h"
#include "platform/FileManager.h"
#include "platform/Strings.h"
#include "settings/Presets.h"
#include "settings/StarterPresets.h"
#include "settings/StoredSettings.h"

namespace {

// Values the tests write as they stand under keys::Format, here and in the next two lines, and
// under keys::ResizeType in the two after. They must match what the settings mean by them, since
// SetInteger takes a bare number.
constexpr int32_t kFormatKeep = 0;
constexpr int32_t kFormatJpeg = 3;
constexpr int32_t kFormatPng = 4;
constexpr int32_t kResizeBestFit = 5;
constexpr int32_t kResizePercentage = 1;

// Photos of two sizes and a text file, in listing order a.jpg, b.jpg, c.jpg, d.txt.
void MakeJpegSources(const std::wstring& source) {
  // ASSERT_TRUE returns from this helper alone, so after a failure here the calling test still
  // goes on, with no sources. The text file gives each output one source that yields a report but
  // no file, which is why the tests count four reports and three written files per output.
  ASSERT_TRUE(platform::CreateFolderWithParents(source));
  WritePicture(source + L"/a.jpg", MakePhoto(480, 320, 1), kImageJpg);
  WritePicture(source + L"/b.jpg", MakePhoto(320, 240, 2), kImageJpg);
  WritePicture(source + L"/c.jpg", MakePhoto(480, 320, 3), kImageJpg);
  WriteText(source + L"/d.txt", "not a picture");
}

// An output's settings over the defaults: `change` makes it, writing into `destination`.
SettingsStore Output(const std::wstring& source, const std::wstring& destination,
                     const std::function<void(SettingsStore&)>& change) {
  // The order matters: defaults first, then the paths, then `change`, so that a change has the
  // last word and can replace even the destination given here, as the tests of {source} and of the
  // closing separator do.
  SettingsStore store;
  PutDefaults(store);
  store.SetString(keys::SourcePath, source);
  store.SetString(keys::DestPath, destination);
  store.SetFlag(keys::NavigateAfterConversion, false);
  change(store);
  return store;
}

// The lambda holds its own copy of the values, since callers keep the function after the preset
// list or a temporary such as Starter({}) may be gone.
std::function<void(SettingsStore&)> Starter(const PresetValues& values) {
  return [values](SettingsStore& store) { ApplyPreset(values, store); };
}

// JPEGs shrunk to at most 100 pixels, decoded at a reduced scale.
void FastThumbnail(SettingsStore& store) {
  store.SetInteger(keys::Format, kFormatJpeg);
  store.SetInteger(keys::ResizeType, kResizeBestFit);
  store.SetInteger(keys::Width, 100);
  store.SetInteger(keys::Height, 100);
  // Lets the JPEG load itself be reduced: 100 of 480 pixels is about a fifth, so the full picture
  // is not needed. This makes the load differ from that of an output that wants the whole photo.
  store.SetFlag(keys::ShrinkOnLoad, true);
  // The counter has two digits and starts at zero: a.jpg, b.jpg and c.jpg become small_00.jpg,
  // small_01.jpg and small_02.jpg.
  store.SetString(keys::RenameCommand, L"small_{##}.{ext}");
}

// Half size PNG negatives, numbered.
void NumberedNegatives(SettingsStore& store) {
  store.SetInteger(keys::Format, kFormatPng);
  store.SetInteger(keys::ResizeType, kResizePercentage);
  store.SetInteger(keys::Percentage, 50);
  // Changes the pixels after loading, so this output can share a whole-picture decode with others
  // and still write different bytes.
  store.SetFlag(keys::Negative, true);
  // One digit, again from zero, so c.jpg becomes 2_c.png whatever the other outputs of the run
  // have counted.
  store.SetString(keys::RenameCommand, L"{#}_{name}.{ext}");
}

// One entry of the outcome log with both paths cut to what follows their base folder, so that
// entries of runs in different temporary folders compare equal.
struct Reported {
  std::wstring source;  // below the source folder
  // Index into the run's list of outputs, from 0. A run of one output reports 0, which the
  // comparison with runs alone has to renumber.
  size_t output;
  FileOutcome result;
  std::wstring outputPath;  // below the run's folder
  // Lets EXPECT_EQ compare whole vectors of reports, order included.
  bool operator==(const Reported&) const = default;
};

// GoogleTest finds this by the argument's type and prints failed comparisons with it. The result
// shows as the number of its FileOutcome value.
void PrintTo(const Reported& reported, std::ostream* out) {
  *out << platform::ToUtf8(reported.source) << " #" << reported.output << " " << static_cast<int>(reported.result)
       << " " << platform::ToUtf8(reported.outputPath);
}

struct RunResult {
  FileContents files;  // below the run's folder
  std::vector<Reported> reported;
  // The difference between two readings of a running count, so it is right as long as no other
  // decoding goes on during the run. Taking over a JPEG's DCT data does not add to it.
  uint64_t decodes = 0;  // JPEG pixel decodes
};

class SeveralOutputsTest : public ::testing::Test {
 protected:
  // A launcher that does nothing stands in for the real one, so no run opens a window on the
  // machine that tests.
  void SetUp() override { platform::SetFileManagerLauncher([](const std::wstring&) {}); }
  void TearDown() override {
    platform::SetFileManagerLauncher(nullptr);
    // The gate one test sets refers to that test's local latch. Clearing it here, which happens
    // after a failed assertion too, keeps later tests from calling into a latch that no longer
    // exists.
    FilePipeline::SetLoadGate(nullptr);
  }

  // Runs `outputs` (the first one's source) and collects what it wrote below `root`.
  static RunResult Convert(std::vector<SettingsStore> outputs, const std::wstring& root, int filesAtOnce,
                     uint64_t memoryBudget = 0,
                     const std::function<void(ConversionControl&, RecordingProgress&)>& during = nullptr) {
    // The control is built on these four objects and declared after them, so it is destroyed
    // before them.
    JobProcessor processor;
    RecordingProgress progress;
    FinishedCounter finished;
    OutcomeLog log;
    ConversionControl control(processor, progress, finished, &log, filesAtOnce, memoryBudget);
    const uint64_t decodesBefore = codecs::JpegPixelDecodes();
    processor.Start();
    // A copy, taken before the erase below moves the second output into the front place. The
    // control wants the first output apart from the others; with a single output the vector it
    // gets is empty. The copy also serves later, when the source folder is cut off the reported
    // paths.
    SettingsStore first = outputs.front();
    outputs.erase(outputs.begin());
    control.Start(first, {}, std::move(outputs));
    // Runs on the test's own thread while files are being converted, before the wait for the end,
    // so a test can watch the progress and cancel.
    if (during) during(control, progress);
    finished.WaitForFirst();
    // These two calls come before anything is collected: a file still under way could add decodes,
    // log entries and files after they had been read.
    processor.Stop();
    control.FinishFilesUnderWay();
    RunResult run;
    run.decodes = codecs::JpegPixelDecodes() - decodesBefore;
    run.files = CollectFiles(root);
    const std::wstring source = first.Strings(keys::SourcePath);
    for (const OutcomeLog::Entry& entry : log.entries) {
      const std::wstring& path = entry.outcome.outputPath;
      // Cuts by length alone, so the source must lie below the source folder and the output below
      // `root`: with the source folder root/in, root/in/a.jpg becomes /a.jpg. An empty output
      // path, from a source that wrote nothing, is kept as it is, since substr throws when the
      // position is past the end.
      run.reported.push_back({entry.sourcePath.substr(source.size()), entry.outcome.output, entry.outcome.result,
                              path.empty() ? L"" : path.substr(root.size())});
    }
    return run;
  }

  TempFolder folder;
};

// The four starter presets and two of the test's own, each into a folder of its own: the
// run writes what each writes alone, byte for byte, numbering each output's files on its own.
TEST_F(SeveralOutputsTest, EachOutputWritesWhatItWritesAlone) {
  // Builds the same six outputs below any root, so the run together and the runs alone differ in
  // the root only. Indexes 0 to 3 are the presets in out1 to out4, 4 is the thumbnail in out5 and
  // 5 the negatives in out6.
  const auto outputsBelow = [&](const std::wstring& root) {
    const std::wstring source = root + L"/in";
    std::vector<SettingsStore> outputs;
    int number = 0;
    for (const auto& [name, values] : StarterPresets()) {
      outputs.push_back(Output(source, root + L"/out" + std::to_wstring(++number), Starter(values)));
    }
    outputs.push_back(Output(source, root + L"/out5", FastThumbnail));
    outputs.push_back(Output(source, root + L"/out6", NumberedNegatives));
    return outputs;
  };
  const std::wstring together = folder / L"together";
  MakeJpegSources(together + L"/in");
  const std::vector<SettingsStore> outputs = outputsBelow(together);
  ASSERT_EQ(OutputsProblem(outputs), L"");
  const RunResult run = Convert(outputs, together, 4);

  FileContents alone;
  std::vector<Reported> aloneReported;
  for (size_t output = 0; output < outputs.size(); ++output) {
    const std::wstring root = folder / (L"alone" + std::to_wstring(output));
    MakeJpegSources(root + L"/in");
    // One output, one file at a time, against four files at once above: the result may depend
    // neither on the company of other outputs nor on the order in which files finish.
    RunResult single = Convert({outputsBelow(root)[output]}, root, 1);
    // Each run alone brings its own copy of the four sources under the same relative paths, so
    // these overwrite each other with equal bytes and are counted once in the end.
    for (auto& [path, bytes] : single.files) alone[path] = bytes;
    for (Reported& reported : single.reported) {
      reported.output = output;
      aloneReported.push_back(reported);
    }
  }
  // A plain true or false keeps the bytes of the pictures out of the failure message.
  EXPECT_TRUE(run.files == alone);
  EXPECT_EQ(run.files.size(), 4 + 6 * 3u);  // the sources and six files of each photo
  // c.jpg is the third source, so it is number 2 in both outputs that count; a counter shared by
  // the outputs would have moved on further.
  EXPECT_TRUE(run.files.contains(L"/out5/small_02.jpg"));
  EXPECT_TRUE(run.files.contains(L"/out6/2_c.png"));
  // By source in listing order, then by output; every output reports the text file too.
  std::stable_sort(aloneReported.begin(), aloneReported.end(),
                   [](const Reported& a, const Reported& b) { return a.source < b.source; });
  // The entries were gathered output by output, and the stable sort keeps that order among entries
  // of one source, which gives a.jpg for outputs 0 to 5, then b.jpg and so on.
  EXPECT_EQ(run.reported, aloneReported);
  ASSERT_EQ(run.reported.size(), 4 * 6u);
  // Index 23, the last of 24: the fourth source, d.txt, for the sixth output. The ASSERT on the
  // size above keeps this index in range.
  EXPECT_EQ(run.reported[6 * 3 + 5].result, FileOutcome::NotAPicture);
}

// One decode for the outputs whose loads need the same picture; one more for each
// distinct need; none for a JPEG going into JPEG XL as its DCT data.
TEST_F(SeveralOutputsTest, EachSourceIsDecodedOncePerDistinctLoad) {
  const auto presets = StarterPresets();
  const auto starter = [&](const wchar_t* name) {
    for (const auto& [presetName, values] : presets) {
      if (presetName == name) return Starter(values);
    }
    // ASSERT macros return without a value and cannot stand in a lambda that returns one. A wrong
    // name is recorded as a failure and the case goes on with an empty preset.
    ADD_FAILURE() << "no starter preset";
    return Starter({});
  };
  // The thumbnail with another file format: what it loads is the same, so both can be served by
  // one reduced decode.
  const auto pngThumbnail = [](SettingsStore& store) {
    FastThumbnail(store);
    store.SetInteger(keys::Format, kFormatPng);
  };
  struct Case {
    const char* what;
    std::vector<std::function<void(SettingsStore&)>> outputs;
    uint64_t decodesPerPhoto;
  };
  // The last case adds up the others: the thumbnail needs a reduced decode, the archive takes DCT
  // data and adds none, and the remaining four share one decode of the whole picture, so two per
  // photo.
  const Case cases[] = {
      {"two full decodes", {starter(L"Phone photos to JPEG"), NumberedNegatives}, 1},
      {"fast shrink to a size as large as the photo asks for the whole picture",
       {starter(L"Web - AVIF 1920"), starter(L"Phone photos to JPEG")}, 1},
      {"the archive takes the DCT data", {starter(L"Archive - JPEG XL lossless"), starter(L"Phone photos to JPEG")}, 1},
      {"DCT data alone", {starter(L"Archive - JPEG XL lossless")}, 0},
      {"a reduced scale and the whole picture", {FastThumbnail, starter(L"Phone photos to JPEG")}, 2},
      {"one reduced scale for two outputs", {FastThumbnail, pngThumbnail}, 1},
      {"all six", {starter(L"Web - AVIF 1920"), starter(L"Email - JPEG under 1 MB"),
                   starter(L"Archive - JPEG XL lossless"), starter(L"Phone photos to JPEG"), FastThumbnail,
                   NumberedNegatives},
       2},
  };
  int number = 0;
  for (const Case& c : cases) {
    const std::wstring root = folder / std::to_wstring(++number);
    MakeJpegSources(root + L"/in");
    std::vector<SettingsStore> outputs;
    for (size_t output = 0; output < c.outputs.size(); ++output) {
      outputs.push_back(Output(root + L"/in", root + L"/out" + std::to_wstring(output), c.outputs[output]));
    }
    const RunResult run = Convert(outputs, root, 3);
    // Three photos; the text file adds no decode. For all six outputs that is 3 * 2 = 6 decodes,
    // where one per output would be far more.
    EXPECT_EQ(run.decodes, 3 * c.decodesPerPhoto) << c.what;
    // The four sources and one file per photo and output, so a saved decode must not cost an
    // output its file: all six give 4 + 18 = 22.
    EXPECT_EQ(run.files.size(), 4 + 3 * c.outputs.size()) << c.what;
  }
}

TEST_F(SeveralOutputsTest, OutputsThatWriteTheSamePathsAreRefused) {
  // Neither folder is created, and no run is started: the answer has to come from the settings.
  const std::wstring source = folder / L"in";
  const std::wstring out = folder / L"out";
  const auto png = [](SettingsStore& store) { store.SetInteger(keys::Format, kFormatPng); };
  const auto jpeg = [](SettingsStore& store) { store.SetInteger(keys::Format, kFormatJpeg); };
  struct Case {
    const char* what;
    std::vector<std::function<void(SettingsStore&)>> changes;  // one output each, writing into `out`
    std::wstring problem;
  };
  // The message counts outputs from 1, unlike Reported::output, and names the first pair that
  // meets.
  const std::wstring same = L" would write the same files: same destination, rename template, upper-casing and extension";
  const Case cases[] = {
      {"one output", {png}, L""},
      {"the same format", {png, png}, L"outputs 1 and 2" + same},
      {"other settings alike, an effect differs", {png, [&](SettingsStore& store) {
                                                      png(store);
                                                      // An effect changes what is in the file but not its
                                                      // path, so the two still collide.
                                                      store.SetFlag(keys::Negative, true);
                                                    }},
       L"outputs 1 and 2" + same},
      {"an empty template is the default one", {png, [&](SettingsStore& store) {
                                                  png(store);
                                                  store.SetString(keys::RenameCommand, L"");
                                                }},
       L"outputs 1 and 2" + same},
      {"the third meets the first", {png, jpeg, png}, L"outputs 1 and 3" + same},
      {"other formats", {png, jpeg}, L""},
      {"keeping the format meets JPEG for JPEG sources only", {jpeg, [](SettingsStore& store) {
                                                                 store.SetInteger(keys::Format, kFormatKeep);
                                                               }},
       L""},
      {"another rename template", {png, [&](SettingsStore& store) {
                                     png(store);
                                     store.SetString(keys::RenameCommand, L"{name}-small.{ext}");
                                   }},
       L""},
      {"upper-cased", {png, [&](SettingsStore& store) {
                         png(store);
                         store.SetFlag(keys::FileNameUppercase, true);
                       }},
       L""},
      {"another folder", {png, [&](SettingsStore& store) {
                            png(store);
                            store.SetString(keys::DestPath, out + L"/web");
                          }},
       L""},
      {"the same folder spelt with a closing separator", {png, [&](SettingsStore& store) {
                                                            png(store);
                                                            // The same folder in another spelling, so paths
                                                            // cannot be compared as the plain strings in the
                                                            // settings.
                                                            store.SetString(keys::DestPath, out + L"/");
                                                          }},
       L"outputs 1 and 2" + same},
      {"mirrored subfolders", {png, [&](SettingsStore& store) {
                                 png(store);
                                 store.SetFlag(keys::SaveFolderStructure, true);
                               }},
       L""},
      {"the source folder, once by the flag and once by its path", {[&](SettingsStore& store) {
                                                                      png(store);
                                                                      store.SetString(keys::DestPath, source);
                                                                    },
                                                                    [&](SettingsStore& store) {
                                                                      png(store);
                                                                      // The destination still holds `out` from Output().
                                                                      // The expected collision with the source folder
                                                                      // shows that the flag wins over the path.
                                                                      store.SetFlag(keys::UseSourceFolder, true);
                                                                    }},
       L"outputs 1 and 2" + same},
      {"each source's own folder", {[](SettingsStore& store) { store.SetString(keys::DestPath, L"{source}/web"); },
                                    [](SettingsStore& store) { store.SetString(keys::DestPath, L"{source}/web"); }},
       L"outputs 1 and 2" + same},
  };
  for (const Case& c : cases) {
    std::vector<SettingsStore> outputs;
    // Each change starts from the same source and `out`, so the outputs of a case differ in what
    // their changes set and nothing else.
    for (const auto& change : c.changes) outputs.push_back(Output(source, out, change));
    EXPECT_EQ(OutputsProblem(outputs), c.problem) << c.what;
  }
}

// A destination below each source's own folder: mirrored or not, the files of each folder
// of the tree go below that folder, and the run does not list what it writes there.
TEST_F(SeveralOutputsTest, SourceTokenWritesBelowEachSourcesOwnFolder) {
  for (const bool mirrored : {false, true}) {
    const std::wstring root = folder / (mirrored ? L"mirrored" : L"flat");
    MakeJpegSources(root + L"/in");
    // The same four names again in a subfolder: were all results gathered in one place, a.png of
    // one folder would meet a.png of the other.
    MakeJpegSources(root + L"/in/sub");
    const auto web = [&](SettingsStore& store) {
      store.SetInteger(keys::Format, kFormatPng);
      // Replaces the empty destination given to Output() below.
      store.SetString(keys::DestPath, L"{source}/web");
      store.SetFlag(keys::IncludingSubfolders, true);
      store.SetFlag(keys::SaveFolderStructure, mirrored);
    };
    const RunResult run = Convert({Output(root + L"/in", L"", web)}, root, 2);
    for (const wchar_t* path : {L"/in/web/a.png", L"/in/web/c.png", L"/in/sub/web/a.png", L"/in/sub/web/c.png"}) {
      EXPECT_TRUE(run.files.contains(path)) << platform::ToUtf8(path) << (mirrored ? " mirrored" : "");
    }
    // Two folders of four sources, and a PNG for each of the six photos.
    EXPECT_EQ(run.files.size(), 8 + 6u) << (mirrored ? "mirrored" : "");
    // Six photos and two text files. Had the run listed the PNGs it writes into the web folders
    // below its own source, there would be more.
    EXPECT_EQ(run.reported.size(), 8u);
  }
}

// The memory a file is expected to need is what all its outputs need, and the run's
// budget holds files back by it. A cancel while the first file loads finishes every
// output of the files begun, and no other file begins.
TEST_F(SeveralOutputsTest, BudgetCountsEveryOutputAndCancelFinishesTheFilesBegun) {
  const std::wstring root = folder / L"run";
  const std::wstring source = root + L"/in";
  ASSERT_TRUE(platform::CreateFolderWithParents(source));
  for (const wchar_t* name : {L"a", L"b", L"c", L"d", L"e", L"f"}) {
    // The letter of the name, passed as a number, makes each photo's content its own, while the
    // equal sizes keep the memory they need comparable.
    WritePicture(source + L"/" + name + L".jpg", MakePhoto(480, 320, name[0]), kImageJpg);
  }
  std::vector<SettingsStore> outputs = {Output(source, root + L"/png", NumberedNegatives),
                                        Output(source, root + L"/small", FastThumbnail),
                                        Output(source, root + L"/jpg", [](SettingsStore& store) {
                                          store.SetInteger(keys::Format, kFormatJpeg);
                                        })};
  std::vector<ConversionOptions> options;
  for (SettingsStore& output : outputs) options.push_back(ConversionOptions::FromStore(output));
  uint64_t sum = 0;
  for (const ConversionOptions& output : options) sum += EstimateConversionMemory(output, source + L"/a.jpg");
  // The overload for several outputs must give the sum of the single estimates, as the budget
  // below is worked out from it.
  EXPECT_EQ(EstimateConversionMemory(options, source + L"/a.jpg"), sum);
  // With a sum of zero the budget below would be 0 too, the value the other tests pass when they
  // set none.
  ASSERT_GT(sum, 0u);

  Latch firstMayLoad;
  // Holds back a.jpg alone; other files load at once. So the first file is certain to be
  // unfinished when the run is cancelled.
  FilePipeline::SetLoadGate([&](const std::wstring& sourcePath) {
    if (sourcePath.ends_with(L"/a.jpg")) firstMayLoad.Wait();
  });
  // Room for two and a half files of three outputs: a budget that counted one output
  // would let every file begin.
  const RunResult run = Convert(outputs, root, 6, sum * 5 / 2, [&](ConversionControl& control, RecordingProgress& progress) {
    // The first wait is long because it ends as soon as the second file begins; the other is short
    // because it has to run out in full, waiting for a third file that must not come. Six files
    // may run at once, so it is the budget that stops it: two files need 2 sums of the 2.5, a
    // third would need 3.
    EXPECT_EQ(progress.WaitForPosition(2, std::chrono::minutes(1)), 2);
    EXPECT_EQ(progress.WaitForPosition(3, std::chrono::milliseconds(100)), 2);
    // Cancel comes before the latch opens. The other way round, a.jpg could finish, give its
    // memory back and let a third file begin before the cancel. The latch must be opened in any
    // case, or a.jpg would stay in its load and Convert would wait for it.
    control.Cancel();
    firstMayLoad.Open();
  });
  const std::vector<Reported> expected = {
      {L"/a.jpg", 0, FileOutcome::Converted, L"/png/0_a.png"},
      {L"/a.jpg", 1, FileOutcome::Converted, L"/small/small_00.jpg"},
      {L"/a.jpg", 2, FileOutcome::Converted, L"/jpg/a.jpg"},
      {L"/b.jpg", 0, FileOutcome::Converted, L"/png/1_b.png"},
      {L"/b.jpg", 1, FileOutcome::Converted, L"/small/small_01.jpg"},
      {L"/b.jpg", 2, FileOutcome::Converted, L"/jpg/b.jpg"},
  };
  EXPECT_EQ(run.reported, expected);
  // The six sources and three files for each of the two photos begun. A file left behind by a
  // third photo, or a missing output of the first two, would change the count.
  EXPECT_EQ(run.files.size(), 6 + 6u);
}

}  // namespace

// Camera raws converted: which way each went as the options say, the camera's EXIF in the
// outputs as exiftool reads it, and no file written for a raw that cannot be read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "../imaging/CodecTestSupport.h"
#include "OutsideTools.h"
#include "TempFolder.h"
#include "TestData.h"
#include "OneFileConversion.h"
#include "engine/ConvertOneFile.h"
#include "platform/Files.h"
#include "platform/Strings.h"

namespace {

enum Format { kJpg = 3, kPng = 4, kWebp = 15 };
// These are positions in the resizer table, where "No Resize" is 0 and "Best Fit" is 5, so they
// must change with its order.
enum Resize { kNone = 0, kBestFit = 5 };

// Puts a whole or shortened camera raw into the source folder and converts it to JPEG unless a
// test picks another format.
class RawConversionTest : public OneFileConversionTest {
 protected:
  // The base goes first because it creates the folder that Place writes into and sets the
  // destination path.
  void SetUp() override {
    OneFileConversionTest::SetUp();
    options.format = kJpg;
  }

  // The test's DNG under `name`, with its first `kept` bytes only when given.
  void Place(const std::wstring& name, size_t kept = SIZE_MAX) {
    codecs::OutputBytes dng = codectest::ReadBytes(TestDataFile(L"imaging/raw/camera.dng"));
    // The default of SIZE_MAX keeps the whole file. A count at or above the file's size cuts
    // nothing either, so a test of cut files needs counts below it.
    if (kept < dng.size()) dng.resize(kept);
    ASSERT_TRUE(codectest::WriteBytes(source + L"/" + name, dng));
  }

  // Best fit keeps the proportions inside a square box, so the 256 pixel wide test picture comes
  // out 128 wide for a side of 128.
  void FitInto(int32_t side) {
    options.resizeType = kBestFit;
    options.width = side;
    options.height = side;
  }
};

// Tells the two ways apart by outcome.decodeNote, since the output width is 256 at full size
// whether the preview or the developed picture was used.
TEST_F(RawConversionTest, AutoTakesThePreviewWhenShrinkingAndDevelopsAtFullSize) {
  Place(L"camera.dng");
  struct Case {
    const char* what;
    RawDevelop develop;
    int32_t fit;  // 0: no resize
    const char* note;
  };
  const Case cases[] = {
      {"auto into 128", RawDevelop::Auto, 128, "embedded preview"},
      {"auto at full size", RawDevelop::Auto, 0, "developed"},
      {"preview at full size", RawDevelop::PreviewOnly, 0, "embedded preview"},
      {"full into 128", RawDevelop::Full, 128, "developed"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    options.rawDevelop = test.develop;
    // The options carry over from case to case, so an earlier FitInto has to be undone. Its width
    // and height may stay, as "No Resize" reads neither.
    options.resizeType = kNone;
    if (test.fit != 0) FitInto(test.fit);
    ASSERT_TRUE(Convert(L"camera.dng")) << outcome.reason;
    EXPECT_EQ(outcome.decodeNote, test.note);
    CxImage output;
    ASSERT_TRUE(output.Load(outcome.outputPath));
    EXPECT_EQ(output.GetWidth(), test.fit != 0 ? 128u : 256u);
    // An output left in place could make KeepsExistingOutput end the next case, which writes to
    // the same name, before WriteOutput runs.
    ASSERT_TRUE(platform::RemoveFile(outcome.outputPath));
  }
}

// Cuts the raw at three lengths and tries every develop choice on each. A failure must come with a
// reason and leave no output file behind.
TEST_F(RawConversionTest, CutRawsFailAndWriteNothing) {
  for (const size_t kept : {size_t{200}, size_t{40000}, size_t{100000}}) {
    SCOPED_TRACE(kept);
    Place(L"cut.dng", kept);
    for (const RawDevelop develop : {RawDevelop::Auto, RawDevelop::PreviewOnly, RawDevelop::Full}) {
      options.rawDevelop = develop;
      // Asks for a small picture, the situation in which Auto turns to the embedded preview, so
      // that path meets the cut file as well.
      FitInto(64);
      EXPECT_FALSE(Convert(L"cut.dng"));
      EXPECT_EQ(outcome.result, FileOutcome::Failed);
      EXPECT_FALSE(outcome.reason.empty());
      EXPECT_FALSE(platform::FileExists(destination + L"/cut.jpg"));
    }
  }
}

// exiftool's "Tag=value" lines for the tags asked.
std::map<std::string, std::string> ExiftoolTags(const std::wstring& file, const TempFolder& folder) {
  const std::wstring listing = folder / L"tags.txt";
  // With -args each tag is printed as "-Tag=value", and -n gives plain numbers, so an exposure of
  // 1/125 s reads 0.008.
  const std::string command = "exiftool -args -n -Make -Model -DateTimeOriginal -ExposureTime -FNumber -ISO '" +
                              platform::ToUtf8(file) + "' >'" + platform::ToUtf8(listing) + "' 2>/dev/null";
  // An ASSERT cannot be used here because the function returns a value. After a failure the map is
  // still returned, and the caller's comparison shows what is absent.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::map<std::string, std::string> tags;
  std::ifstream in(platform::ToUtf8(listing));
  for (std::string line; std::getline(in, line);) {
    const size_t equals = line.find('=');
    // Skips the leading dash and splits at the first equals sign: "-ISO=200" becomes the key "ISO"
    // with the value "200".
    if (line.size() > 1 && equals != std::string::npos) tags[line.substr(1, equals - 1)] = line.substr(equals + 1);
  }
  return tags;
}

// Compares whole maps, so a tag that is lost or altered in any of the three formats fails the
// test.
TEST_F(RawConversionTest, OutputsCarryTheCamerasExif) {
  if (!RunQuietly("exiftool -ver")) GTEST_SKIP() << "exiftool is not installed";
  Place(L"camera.dng");
  const std::map<std::string, std::string> expected{{"Make", "Quenvar"},
                                                    {"Model", "Test Camera"},
                                                    {"DateTimeOriginal", "2026:06:21 10:30:00"},
                                                    {"ExposureTime", "0.008"},
                                                    {"FNumber", "2.8"},
                                                    {"ISO", "200"}};
  for (const int32_t format : {kJpg, kPng, kWebp}) {
    // Auto is left out because it ends in one of these two ways.
    for (const RawDevelop develop : {RawDevelop::PreviewOnly, RawDevelop::Full}) {
      SCOPED_TRACE(format * 10 + static_cast<int>(develop));
      options.format = format;
      options.rawDevelop = develop;
      // Both develop choices of a format write to the same output name, so the second has to
      // replace the first.
      options.overwriteExistingFile = true;
      ASSERT_TRUE(Convert(L"camera.dng")) << outcome.reason;
      EXPECT_EQ(ExiftoolTags(outcome.outputPath, folder), expected);
    }
  }
}

}  // namespace

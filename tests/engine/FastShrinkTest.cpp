// Fast shrink: a JPEG resized to at most half decodes at a reduced scale. Its outputs
// stay close to the exact ones, are sized from the whole picture, and keep the file's
// resolution; where no reduced scale covers the output, the bytes are the exact ones.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../imaging/CodecTestSupport.h"
#include "EngineTestSupport.h"
#include "TempFolder.h"
#include "TestData.h"
#include "OneFileSteps.h"
#include "engine/ConvertOneFile.h"
#include "imaging/formats/jpeg/JpegHeader.h"
#include "platform/Strings.h"

namespace {

enum Format { kPng = 4, kJxl = 17 };
enum Resize { kNone = 0, kPercentage = 1, kExact = 2, kFixedWidth = 3 };

// Photo-like: soft colour ramps, a sharp-edged disc and a little noise from a fixed seed.
CxImage GeneratedPhoto(uint32_t width, uint32_t height) {
  CxImage picture;
  EXPECT_TRUE(picture.Create(width, height, 24));
  uint32_t state = 7;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      const int noise = static_cast<int>(state >> 30);  // 0 to 3
      const int dx = static_cast<int>(x) - static_cast<int>(width) / 3;
      const int dy = static_cast<int>(y) - static_cast<int>(height) / 2;
      const bool disc = dx * dx + dy * dy < static_cast<int>(height * height / 9);
      RgbQuad colour;
      colour.red = static_cast<uint8_t>(disc ? 230 - noise : 40 + x * 150 / width + noise);
      colour.green = static_cast<uint8_t>(disc ? 180 - noise : 60 + y * 120 / height + noise);
      colour.blue = static_cast<uint8_t>(disc ? 40 + noise : 200 - (x + y) * 100 / (width + height) + noise);
      picture.SetPixelColor(x, y, colour);
    }
  }
  return picture;
}

class FastShrinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::CreateFolderWithParents(source));
    options.format = kPng;
    options.overwriteExistingFile = true;
    // A real photo, cut from a camera's file, and a generated one at 300 dpi.
    WriteText(source + L"/camera.jpg", FileBytes(TestDataFile(L"imaging/camera-photo.jpg")));  // 512 x 384
    CxImage generated = GeneratedPhoto(480, 360);
    generated.SetXDPI(300);
    generated.SetYDPI(300);
    WritePicture(source + L"/generated.jpg", generated, kImageJpg);
  }

  // The output of `file` converted with fast shrink off and on, in that order.
  std::pair<std::wstring, std::wstring> ExactAndFast(const std::wstring& file) {
    std::pair<std::wstring, std::wstring> outputs;
    for (const bool fast : {false, true}) {
      options.shrinkOnLoad = fast;
      options.destPath = folder / (fast ? L"fast" : L"exact");
      EXPECT_TRUE(platform::CreateFolderWithParents(options.destPath));
      EXPECT_TRUE(ConvertThroughSteps(options, nameTemplate, source, L"", file, outcome)) << outcome.reason;
      (fast ? outputs.second : outputs.first) = outcome.outputPath;
    }
    return outputs;
  }

  // Converts `file` both ways and compares: same size, within two levels on average,
  // and different bytes exactly when a reduced scale was used.
  void ExpectCloseToExact(const std::wstring& file, bool reduced) {
    const auto [exactPath, fastPath] = ExactAndFast(file);
    const CxImage exact = LoadPicture(exactPath);
    const CxImage fast = LoadPicture(fastPath);
    ASSERT_EQ(fast.GetWidth(), exact.GetWidth());
    ASSERT_EQ(fast.GetHeight(), exact.GetHeight());
    EXPECT_LE(codectest::MeanColourDifference(fast, exact), 2.0);
    EXPECT_EQ(fast.GetXDPI(), exact.GetXDPI());
    EXPECT_EQ(FileBytes(fastPath) != FileBytes(exactPath), reduced);
  }

  // A resize and the output it gives.
  struct Resized {
    int resizeType;
    int32_t width, height;
    uint32_t outputWidth, outputHeight;
    bool reduced;  // whether a reduced scale covers the output
  };

  // Converts `file` resized as `resized` both ways (ExpectCloseToExact) and checks the
  // size of the output.
  void ExpectResized(const std::wstring& file, const Resized& resized) {
    options.resizeType = resized.resizeType;
    options.width = resized.width;
    options.height = resized.height;
    ExpectCloseToExact(file, resized.reduced);
    const CxImage output = LoadPicture(outcome.outputPath);
    EXPECT_EQ(output.GetWidth(), resized.outputWidth);
    EXPECT_EQ(output.GetHeight(), resized.outputHeight);
  }

  TempFolder folder;
  const std::wstring source = folder / L"in";
  ConversionOptions options;
  NameTemplate nameTemplate{L"{name}.{ext}"};
  ConversionOutcome outcome;
};

TEST_F(FastShrinkTest, StaysWithinTwoLevelsOfTheExactPath) {
  struct Case {
    const char* name;
    int32_t divisor;  // of both sides, rounded down; 0: half, plus one pixel
    bool reduced;
  };
  const Case cases[] = {{"half", 2, true}, {"a third", 3, true}, {"an eighth", 8, true}, {"just over half", 0, false}};
  options.resizeType = kExact;
  for (const auto& [file, width, height] : {std::tuple{L"camera.jpg", 512, 384}, std::tuple{L"generated.jpg", 480, 360}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << platform::ToUtf8(file) << ", " << c.name);
      options.width = c.divisor == 0 ? width / 2 + 1 : width / c.divisor;
      options.height = c.divisor == 0 ? height / 2 + 1 : height / c.divisor;
      ExpectCloseToExact(file, c.reduced);
    }
  }
}

// The sides of the upright picture decide the scale: a camera photo of 512 x 384 stored
// on its side (orientations 5 to 8) is 384 x 512 upright.
TEST_F(FastShrinkTest, TurnedPhotosAreScaledForTheirUprightSize) {
  const codecs::OutputBytes camera = codectest::ReadBytes(TestDataFile(L"imaging/camera-photo.jpg"));
  struct Case {
    uint8_t orientation;
    Resized resized;
  };
  const Case cases[] = {
      {6, {kFixedWidth, 100, 0, 100, 133, true}},  // at 1/2: 192 x 256, as 1/4 is 96 wide
      {8, {kFixedWidth, 100, 0, 100, 133, true}},
      {7, {kExact, 96, 128, 96, 128, true}},       // at 1/4
      {6, {kExact, 256, 96, 256, 96, false}},      // 1/2 would be 192 wide
      {3, {kExact, 128, 96, 128, 96, true}},       // a half turn keeps the sides
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "orientation " << int{c.orientation} << ", " << c.resized.width << "x"
                                    << c.resized.height);
    const std::vector<uint8_t> exif = codectest::ExifBlockOf({{codectest::kExifOrientation, c.orientation}});
    ASSERT_TRUE(codectest::WriteBytes(source + L"/turned.jpg", codectest::WithExifSegments(camera, {exif})));
    ExpectResized(L"turned.jpg", c.resized);
  }
}

// A turn asked for comes before the resize: the scale is chosen for the turned sides and
// the output sized from the turned file. A crop, given in the file's pixels, decodes the
// whole picture.
TEST_F(FastShrinkTest, TurnsAndCropsAskedComeBeforeTheScale) {
  struct Case {
    int32_t rotate;
    const wchar_t* crop;
    Resized resized;
  };
  const Case cases[] = {
      {90, L"", {kFixedWidth, 100, 0, 100, 133, true}},  // 384 x 512 turned
      {270, L"", {kExact, 256, 96, 256, 96, false}},     // 1/2 would be 192 wide turned
      {180, L"", {kExact, 128, 96, 128, 96, true}},
      {0, L"256x192+0+0", {kExact, 64, 48, 64, 48, false}},
      {0, L"1:1", {kExact, 48, 48, 48, 48, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rotate " << c.rotate << ", crop " << platform::ToUtf8(c.crop) << ", "
                                    << c.resized.width << "x" << c.resized.height);
    options.rotate = c.rotate;
    options.crop = ParseCrop(c.crop).value();
    ExpectResized(L"camera.jpg", c.resized);
  }
}

// Only pixels at the file's size go into JPEG XL as the JPEG's own data: a JPEG kept as
// its DCT data is never decoded, and a reduced decode that happens to be the output size
// is encoded as pixels.
TEST_F(FastShrinkTest, JpegDataPassesToJpegXlOnlyUnreduced) {
  options.format = kJxl;
  options.shrinkOnLoad = true;
  options.destPath = folder.Path();
  struct Case {
    int resizeType;
    JpegToJxl expected;
    uint64_t decodes;
    uint32_t width;
  };
  for (const Case& c :
       {Case{kNone, JpegToJxl::Recompressed, 0, 480}, Case{kPercentage, JpegToJxl::PixelsEncoded, 1, 240}}) {
    options.resizeType = c.resizeType;
    options.percentage = 50;
    const uint64_t before = codecs::JpegPixelDecodes();
    ASSERT_TRUE(ConvertThroughSteps(options, nameTemplate, source, L"", L"generated.jpg", outcome)) << outcome.reason;
    EXPECT_EQ(outcome.jpegToJxl, c.expected);
    EXPECT_EQ(codecs::JpegPixelDecodes() - before, c.decodes);
    EXPECT_EQ(LoadPicture(outcome.outputPath).GetWidth(), c.width);
  }
}

}  // namespace

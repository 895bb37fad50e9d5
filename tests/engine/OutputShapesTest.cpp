// Each output's shape as a file takes it: fill, crop, canvas and quarter turns checked
// against ImageMagick's own forms of them, the resolution read back by exiftool, and the
// file-size limit over real encoders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "../imaging/CodecTestSupport.h"
#include "EngineTestSupport.h"
#include "OneFileConversion.h"
#include "OutsideTools.h"
#include "engine/Resizers.h"
#include "platform/Strings.h"

namespace {

enum Format { kGif = 2, kJpg = 3, kPng = 4, kTif = 6, kWebp = 15, kAvif = 16, kJxl = 17 };

bool Transparent(const CxImage& picture, uint32_t x, uint32_t y) {
  return picture.AlphaIsValid() && *picture.AlphaGetPointer(x, y) == 0;
}

// Mean difference per channel of two pictures of the same size, where either can be
// seen; 256 when the sizes differ.
double MeanDifference(const CxImage& a, const CxImage& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return 256;
  double sum = 0;
  for (uint32_t y = 0; y < a.GetHeight(); ++y) {
    for (uint32_t x = 0; x < a.GetWidth(); ++x) {
      if (Transparent(a, x, y) && Transparent(b, x, y)) continue;
      const RgbQuad p = a.GetPixelColor(x, y);
      const RgbQuad q = b.GetPixelColor(x, y);
      sum += std::abs(p.red - q.red) + std::abs(p.green - q.green) + std::abs(p.blue - q.blue);
    }
  }
  return sum / (3.0 * a.GetWidth() * a.GetHeight());
}

class OutputShapesTest : public OneFileConversionTest {
 protected:
  // The output of `options` for the photo, and ImageMagick's for `magick`, both as PNG.
  void ExpectAsImageMagick(const std::string& label, const std::string& magick, double tolerance) {
    SCOPED_TRACE(label);
    options.format = kPng;
    options.overwriteExistingFile = true;
    ASSERT_TRUE(Convert(L"photo.png")) << outcome.reason;
    const std::wstring reference = folder / L"reference.png";
    ASSERT_TRUE(RunQuietly("convert " + Quoted(source + L"/photo.png") + " " + magick + " " + Quoted(reference)));
    const CxImage ours = LoadPicture(outcome.outputPath);
    const CxImage theirs = LoadPicture(reference);
    ASSERT_EQ(ours.GetWidth(), theirs.GetWidth());
    ASSERT_EQ(ours.GetHeight(), theirs.GetHeight());
    EXPECT_LE(MeanDifference(ours, theirs), tolerance);
    if (theirs.AlphaIsValid()) {
      EXPECT_LE(codectest::MaxAlphaDifference(ours, theirs), 1);
    }
    options = ConversionOptions();
    options.destPath = destination;
  }
};

TEST_F(OutputShapesTest, FillCropCanvasAndTurnsAreImageMagicksToo) {
  if (!RunQuietly("convert -version")) GTEST_SKIP() << "ImageMagick's convert is not available";
  // Every centred region has an even number of pixels of room, which both halve alike.
  WritePicture(source + L"/photo.png", MakePhoto(320, 200, 5), kImagePng);
  // Resampling differs a little between the two; cutting and turning never does.
  constexpr double kResampled = 3.0;

  options.resizeType = kResizeFill;
  options.width = options.height = 120;
  ExpectAsImageMagick("fill", "-resize 120x120^ -gravity center -extent 120x120", kResampled);
  options.resizeType = kResizeFill;
  options.width = 90;
  options.height = 160;
  options.cropAnchor = imaging::Anchor::West;
  ExpectAsImageMagick("fill, west", "-resize 90x160^ -gravity west -extent 90x160", kResampled);

  options.crop = *ParseCrop(L"16:9");
  ExpectAsImageMagick("crop 16:9", "-gravity center -crop 320x180+0+0 +repage", 0);
  options.crop = *ParseCrop(L"1:1");
  options.cropAnchor = imaging::Anchor::NorthEast;
  ExpectAsImageMagick("crop 1:1, northeast", "-gravity northeast -crop 200x200+0+0 +repage", 0);
  options.crop = *ParseCrop(L"100x80+10+20");
  ExpectAsImageMagick("crop region", "-crop 100x80+10+20 +repage", 0);

  options.resizeType = kResizeBestFit;
  options.width = options.height = 160;
  options.padCanvas = true;
  ExpectAsImageMagick("letterbox", "-resize 160x160 -background white -gravity center -extent 160x160", kResampled);
  options.resizeType = kResizeBestFit;
  options.width = options.height = 160;
  options.padCanvas = true;
  options.canvas = *ParseCanvasColour(L"none");
  ExpectAsImageMagick("transparent letterbox", "-resize 160x160 -background none -gravity center -extent 160x160",
                      kResampled);

  for (const int degrees : {90, 180, 270}) {
    options.rotate = degrees;
    ExpectAsImageMagick("rotate " + std::to_string(degrees), "-rotate " + std::to_string(degrees), 0);
  }
  // The box means the picture as turned: a quarter turn then an exact 100 x 150.
  options.rotate = 90;
  options.crop = *ParseCrop(L"2:3");
  options.resizeType = kResizeExactSize;
  options.width = 100;
  options.height = 150;
  ExpectAsImageMagick("turn, crop, resize", "-rotate 90 -gravity center -crop 200x300+0+0 +repage -resize 100x150!",
                      kResampled);
}

TEST_F(OutputShapesTest, ACropOutsideThePictureFailsWithTheReason) {
  WritePicture(source + L"/photo.png", MakePhoto(60, 40), kImagePng);
  options.format = kPng;
  options.crop = *ParseCrop(L"10x10+60+0");
  EXPECT_FALSE(Convert(L"photo.png"));
  EXPECT_EQ(outcome.result, FileOutcome::Failed);
  EXPECT_EQ(outcome.reason, "the crop region 10x10+60+0 lies outside the picture (60 x 40)");
  EXPECT_FALSE(platform::FileExists(written + L"/photo.png"));
}

TEST_F(OutputShapesTest, TheResolutionReachesEveryFormatThatHoldsOne) {
  WritePicture(source + L"/photo.png", MakePhoto(60, 40), kImagePng);
  options.resolution = 300;
  const bool exiftool = RunQuietly("exiftool -ver");
  for (const int format : {kJpg, kPng, kTif}) {
    options.format = format;
    ASSERT_TRUE(Convert(L"photo.png")) << outcome.reason;
    const CxImage written = LoadPicture(outcome.outputPath);
    EXPECT_EQ(written.GetXDPI(), 300) << format;
    EXPECT_EQ(written.GetYDPI(), 300) << format;
    if (!exiftool) continue;
    const std::wstring tags = folder / L"tags.txt";
    ASSERT_TRUE(RunQuietly("(exiftool -s3 -n -XResolution -YResolution -PixelsPerUnitX " +
                           Quoted(outcome.outputPath) + " >" + Quoted(tags) + ")"));
    const std::string text = FileBytes(tags);
    // PNG states pixels per metre: 300 dpi is 11811.
    EXPECT_NE(text.find(format == kPng ? "11811" : "300"), std::string::npos) << format << ": " << text;
  }
}

TEST_F(OutputShapesTest, FilesFitTheirSizeLimitAtTheHighestQualityOrShrunk) {
  WritePicture(source + L"/photo.png", MakePhoto(900, 600, 3), kImagePng);
  const struct {
    int format;
    int32_t limitKb;
    bool mayShrink;
  } cases[] = {{kJpg, 100, false}, {kWebp, 60, false}, {kAvif, 40, false}, {kJxl, 60, false}, {kPng, 300, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    options.format = c.format;
    options.maxFileSize = c.limitKb;
    options.overwriteExistingFile = true;
    ASSERT_TRUE(Convert(L"photo.png")) << outcome.reason;
    ASSERT_TRUE(outcome.sizeFit.has_value());
    const uint64_t size = FileBytes(outcome.outputPath).size();
    EXPECT_EQ(size, outcome.sizeFit->bytes);
    const uint64_t limit = uint64_t(c.limitKb) * 1024;
    EXPECT_LE(size, limit);
    EXPECT_EQ(outcome.sizeFit->shrunk, c.mayShrink);
    const CxImage written = LoadPicture(outcome.outputPath);
    EXPECT_EQ(written.GetWidth(), outcome.sizeFit->width);
    if (size >= limit * 9 / 10 || c.mayShrink) continue;
    // Further below the limit only where the next quality up is already too large (AVIF's
    // sizes move in steps).
    EXPECT_EQ(written.GetWidth(), 900u);
    ConversionOptions nextUp = options;
    nextUp.maxFileSize = 0;
    nextUp.quality = outcome.sizeFit->quality + 1;
    std::swap(options, nextUp);
    ASSERT_TRUE(Convert(L"photo.png")) << outcome.reason;
    EXPECT_GT(FileBytes(outcome.outputPath).size(), limit);
    std::swap(options, nextUp);
  }
  // A photo whose colour profile alone is larger than 1 KB: nothing is written.
  WriteText(source + L"/profiled.jpg", FileBytes(codectest::DataFile(L"profile/photo.jpg")));
  options.format = kJpg;
  options.maxFileSize = 1;
  options.destPath = folder / L"tiny";
  ASSERT_TRUE(platform::CreateFolderWithParents(options.destPath));
  EXPECT_FALSE(Convert(L"profiled.jpg"));
  EXPECT_EQ(outcome.result, FileOutcome::Failed);
  EXPECT_EQ(outcome.reason, "does not fit in 1 KB, even at quality 30 and 16 pixels");
  EXPECT_TRUE(CollectFiles(options.destPath).empty());
}

// An animation that must shrink to fit shrinks as a whole: every frame to the chosen
// size, each still its own picture, with its delay and the loop count.
TEST_F(OutputShapesTest, AnAnimationShrinksEveryFrameToFitItsSizeLimit) {
  CxImage animation = MakePhoto(240, 160, 1);
  CxImage negative = MakePhoto(240, 160, 2);
  negative.Negative();
  CxImage mirrored = MakePhoto(240, 160, 3);
  mirrored.Mirror();
  animation.SetFrameDelay(100);
  negative.SetFrameDelay(200);
  mirrored.SetFrameDelay(300);
  animation.AddFrame(negative);
  animation.AddFrame(mirrored);
  animation.SetLoopCount(2);
  WritePicture(source + L"/moving.gif", animation, kImageGif);
  const CxImage frames = LoadPicture(source + L"/moving.gif");
  ASSERT_EQ(frames.GetFrameCount(), 3u);
  const struct {
    int format;
    int32_t limitKb;
    double tolerance;  // mean difference from the source frame shrunk alike
  } cases[] = {{kGif, 30, 6}, {kWebp, 4, 12}, {kPng, 60, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    options.format = c.format;
    options.maxFileSize = c.limitKb;
    options.overwriteExistingFile = true;
    ASSERT_TRUE(Convert(L"moving.gif")) << outcome.reason;
    ASSERT_TRUE(outcome.sizeFit.has_value());
    EXPECT_TRUE(outcome.sizeFit->shrunk);
    EXPECT_LE(FileBytes(outcome.outputPath).size(), uint64_t(c.limitKb) * 1024);
    const CxImage written = LoadPicture(outcome.outputPath);
    ASSERT_EQ(written.GetFrameCount(), 3u);
    EXPECT_EQ(written.GetLoopCount(), 2u);
    for (uint32_t i = 0; i < 3; ++i) {
      const CxImage& frame = written.GetFrame(i);
      EXPECT_EQ(frame.GetWidth(), outcome.sizeFit->width) << "frame " << i;
      EXPECT_EQ(frame.GetHeight(), outcome.sizeFit->height) << "frame " << i;
      EXPECT_EQ(frame.GetFrameDelay(), 100u * (i + 1)) << "frame " << i;
      CxImage expected = frames.GetFrame(i);
      ASSERT_TRUE(expected.Resample(static_cast<int32_t>(frame.GetWidth()), static_cast<int32_t>(frame.GetHeight())));
      EXPECT_LE(MeanDifference(frame, expected), c.tolerance) << "frame " << i;
    }
  }
}

// Pages of a document shrink by the same scale, each keeping its own shape.
TEST_F(OutputShapesTest, PagesOfOtherSizesShrinkByTheFirstPagesScale) {
  CxImage document = MakePhoto(240, 160, 1);
  document.AddFrame(MakePhoto(120, 200, 2));
  WritePicture(source + L"/pages.tif", document, kImageTif);
  options.format = kTif;
  options.maxFileSize = 8;
  ASSERT_TRUE(Convert(L"pages.tif")) << outcome.reason;
  ASSERT_TRUE(outcome.sizeFit.has_value());
  ASSERT_TRUE(outcome.sizeFit->shrunk);
  const CxImage written = LoadPicture(outcome.outputPath);
  ASSERT_EQ(written.GetFrameCount(), 2u);
  const double scale = outcome.sizeFit->width / 240.0;
  EXPECT_EQ(written.GetWidth(), outcome.sizeFit->width);
  EXPECT_NEAR(written.GetFrame(1).GetWidth(), 120 * scale, 1);
  EXPECT_NEAR(written.GetFrame(1).GetHeight(), 200 * scale, 1);
}

}  // namespace

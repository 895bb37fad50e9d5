// What a file is expected to need is judged from the picture its header states, before
// the file is decoded.
#include "engine/MemoryEstimate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EngineTestSupport.h"
#include "TempFolder.h"
#include "imaging/picture/ImageTypes.h"

namespace {

constexpr int32_t kBmpListPosition = 1;
constexpr int32_t kPercentageResize = 1;

// A flat colour picture as JPEG 2000 and as PNG, written once for all the tests.
class MemoryEstimate : public ::testing::Test {
 protected:
  static constexpr uint64_t kSide = 2000;
  static constexpr uint64_t kPixels = kSide * kSide;

  static void SetUpTestSuite() {
    folder_ = std::make_unique<TempFolder>();
    CxImage flat;
    ASSERT_TRUE(flat.Create(kSide, kSide, 24, kImageBmp));
    WritePicture(*folder_ / L"flat.jp2", flat, kImageJp2);
    WritePicture(*folder_ / L"flat.png", flat, kImagePng);
    WritePicture(*folder_ / L"flat.jpg", flat, kImageJpg);
  }
  static void TearDownTestSuite() { folder_.reset(); }

  static std::wstring Path(const wchar_t* name) { return *folder_ / name; }

 private:
  static inline std::unique_ptr<TempFolder> folder_;
};

// A flat JPEG 2000 file takes a few hundred bytes at any size, and OpenJPEG holds every
// component as 32-bit samples while it decodes: its estimate follows the stated picture
// and those samples, not the file's length. The same picture as PNG needs the picture.
TEST_F(MemoryEstimate, FollowsThePictureTheHeaderStates) {
  ConversionOptions options;
  options.format = kBmpListPosition;
  const uint64_t jp2 = EstimateConversionMemory(options, Path(L"flat.jp2"));
  const uint64_t png = EstimateConversionMemory(options, Path(L"flat.png"));
  EXPECT_GE(jp2, kPixels * 20);
  EXPECT_GE(png, kPixels * 4);
  EXPECT_LT(png, kPixels * 20);
  EXPECT_EQ(EstimateConversionMemory(options, Path(L"missing.png")), 0u);
}

// The encoders of JPEG 2000, AVIF and JPEG XL hold several times the picture while they
// write it (a 6-megapixel photo: 150 to 310 MB); what they hold follows the size written.
TEST_F(MemoryEstimate, CountsWhatTheWriterHolds) {
  struct Case {
    const char* output;
    int32_t format;  // list position
    int32_t percentage;  // of each side, 100: not resized
    uint64_t atLeastPerPixel;
    uint64_t belowPerPixel;
  };
  const Case cases[] = {{"BMP", kBmpListPosition, 100, 4, 12}, {"J2C", 9, 100, 28, 40},
                        {"AVIF", 16, 100, 28, 40},              {"JPEG XL", 17, 100, 55, 70},
                        {"JPEG XL at half size", 17, 50, 13, 24}};
  for (const Case& c : cases) {
    ConversionOptions options;
    options.format = c.format;
    options.resizeType = c.percentage == 100 ? 0 : kPercentageResize;
    options.percentage = c.percentage;
    const uint64_t estimate = EstimateConversionMemory(options, Path(L"flat.png"));
    EXPECT_GE(estimate, kPixels * c.atLeastPerPixel) << c.output;
    EXPECT_LT(estimate, kPixels * c.belowPerPixel) << c.output;
  }
}

// A JPEG that goes into JPEG XL as its DCT data is never decoded: libjxl's work counts
// (up to 32 bytes per pixel), not a picture and the pixel encoder's; resized, it is
// decoded and encoded as any picture is.
TEST_F(MemoryEstimate, CountsTheRecompressionOfAJpegThatGoesAsItsData) {
  ConversionOptions options;
  options.format = 17;  // JPEG XL
  const uint64_t recompressed = EstimateConversionMemory(options, Path(L"flat.jpg"));
  EXPECT_GE(recompressed, kPixels * 32);
  EXPECT_LT(recompressed, kPixels * 40);
  options.resizeType = kPercentageResize;
  options.percentage = 90;
  EXPECT_GE(EstimateConversionMemory(options, Path(L"flat.jpg")), kPixels * 40);
}

}  // namespace

// What a file is expected to need is judged from the picture its header states, before
// the file is decoded.
#include "engine/MemoryEstimate.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EngineTestSupport.h"
#include "TempFolder.h"
#include "TestData.h"
#include "imaging/formats/common/DecodeLimits.h"
#include "imaging/picture/ImageTypes.h"
#include "platform/Strings.h"

namespace {

constexpr int32_t kBmpListPosition = 1;
constexpr int32_t kPercentageResize = 1;

// A flat colour picture of `side` x `side` as a deflate TIFF of strips, as scanners and
// other programs write it (ours writes no deflate): libtiff puts the directory after them.
void WriteFlatDeflateTiff(const std::wstring& path, uint32_t side) {
  TIFF* tiff = TIFFOpen(platform::ToUtf8(path).c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  constexpr uint32_t kRowsPerStrip = 64;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, side);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, side);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
  const std::vector<uint8_t> strip(size_t{side} * 3 * kRowsPerStrip, 120);
  for (uint32_t row = 0; row < side; row += kRowsPerStrip) {
    const uint32_t rows = std::min(kRowsPerStrip, side - row);
    ASSERT_GE(TIFFWriteEncodedStrip(tiff, row / kRowsPerStrip, const_cast<uint8_t*>(strip.data()), size_t{side} * 3 * rows), 0);
  }
  TIFFClose(tiff);
}

// A flat colour picture as JPEG 2000 and as PNG, written once for all the tests, and a
// flat 8000 x 8000 one as a deflate TIFF.
class MemoryEstimate : public ::testing::Test {
 protected:
  static constexpr uint64_t kSide = 2000;
  static constexpr uint64_t kPixels = kSide * kSide;
  static constexpr uint32_t kLargeSide = 8000;
  static constexpr uint64_t kLargePixels = uint64_t{kLargeSide} * kLargeSide;

  static void SetUpTestSuite() {
    folder_ = std::make_unique<TempFolder>();
    CxImage flat;
    ASSERT_TRUE(flat.Create(kSide, kSide, 24, kImageBmp));
    WritePicture(*folder_ / L"flat.jp2", flat, kImageJp2);
    WritePicture(*folder_ / L"flat.png", flat, kImagePng);
    WritePicture(*folder_ / L"flat.jpg", flat, kImageJpg);
    WriteFlatDeflateTiff(*folder_ / L"flat-8000.tif", kLargeSide);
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

// A flat 8000 x 8000 picture takes 200 KB as a deflate TIFF and 2.7 KB as JPEG XL: their
// estimates follow the picture their headers state (the TIFF's directory lies behind its
// strips, past the file's head), so a run within a budget takes no more of them at once
// than that picture allows.
TEST_F(MemoryEstimate, FlatTiffAndJpegXlFollowTheirHeaders) {
  ConversionOptions options;
  options.format = kBmpListPosition;
  for (const std::wstring& path : {Path(L"flat-8000.tif"), TestDataFile(L"imaging/flat-8000.jxl")}) {
    const uint64_t estimate = EstimateConversionMemory(options, path);
    EXPECT_GE(estimate, kLargePixels * 4) << platform::ToUtf8(path);
    EXPECT_LT(estimate, kLargePixels * 12) << platform::ToUtf8(path);
  }
}

// A file whose header cannot be read counts at the largest picture its reader accepts
// from a file of its length, and a file of no format at the head Load reads of it.
TEST_F(MemoryEstimate, FilesWithoutAReadableHeaderCountAtTheirReadersBound) {
  ConversionOptions options;
  options.format = kBmpListPosition;
  std::string lost(1000, '\0');
  lost.replace(0, 8, std::string("II*\0\xFF\xFF\xFF\x7F", 8));  // a directory far beyond the end
  ASSERT_TRUE(platform::WriteWholeFileAtomically(Path(L"lost-directory.tif"), lost));
  // The TIFF reader takes up to 2^18 pixels a byte: 1000 bytes may hold 2^28 pixels.
  EXPECT_GE(EstimateConversionMemory(options, Path(L"lost-directory.tif")), codecs::kMaxPixels * 4 * 95 / 100);
  ASSERT_TRUE(platform::WriteWholeFileAtomically(Path(L"notes.txt"), std::string(200000, 'x')));
  EXPECT_LE(EstimateConversionMemory(options, Path(L"notes.txt")), uint64_t{64} * 1024);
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

namespace {

// Every frame of an animation is held until it is written: ten frames of a canvas count
// about ten pictures of it, where the file's head holds several frames (GIF, WebP) or
// its control chunk says how many (APNG).
TEST(MemoryEstimateOfFrames, CountsEveryFrameHeld) {
  TempFolder folder;
  constexpr uint32_t kSide = 100;
  CxImage animation = MakePhoto(kSide, kSide);
  for (uint32_t i = 1; i < 10; ++i) {
    CxImage frame = MakePhoto(kSide, kSide, i + 1);
    frame.SetFrameDelay(100);
    animation.AddFrame(std::move(frame));
  }
  for (const auto& [type, extension] : {std::pair{kImageGif, L".gif"}, std::pair{kImageWebp, L".webp"}, std::pair{kImagePng, L".png"}}) {
    const std::wstring path = folder / (L"animation" + std::wstring(extension));
    WritePicture(path, animation, type);
    ConversionOptions options;
    options.format = kBmpListPosition;
    const uint64_t estimate = EstimateConversionMemory(options, path);
    EXPECT_GE(estimate, uint64_t{9} * kSide * kSide * 4) << platform::ToUtf8(extension);
    EXPECT_LT(estimate, uint64_t{20} * kSide * kSide * 4) << platform::ToUtf8(extension);
  }
}

}  // namespace

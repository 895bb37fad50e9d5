#include "engine/ConvertOneFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

#include <jpeglib.h>

#include "../imaging/CodecTestSupport.h"
#include "../imaging/LittleMemory.h"
#include "../imaging/TestProfiles.h"
#include "EngineTestSupport.h"
#include "OneFileConversion.h"
#include "TempFolder.h"
#include "TestData.h"
#include "engine/EnginePaths.h"
#include "platform/FileTimes.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/picture/ImageTypes.h"
#include "imaging/colour/ToSrgb.h"
#include "imaging/metadata/ExifBlock.h"
#include "platform/Strings.h"

namespace {

// Positions in the format, colour depth and resize lists.
enum Format {
  // The values go straight into options.format, so they have to match the list positions the
  // converter uses. The numbers left out are positions that no test here needs.
  kKeep = 0, kBmp = 1, kGif = 2, kJpg = 3, kPng = 4, kIco = 5, kTif = 6, kTga = 7,
  kJ2c = 9, kWbmp = 12, kJp2 = 13, kWmf = 14, kWebp = 15, kAvif = 16, kJxl = 17
};
// Decides which of width, height and percentage count: a fixed width reads only the width, for
// example, and works out the height from the picture's aspect.
enum Resize { kNone = 0, kPercentage = 1, kExact = 2, kFixedWidth = 3, kFixedHeight = 4, kBestFit = 5 };

class ConvertOneFileTest : public OneFileConversionTest {};

TEST_F(ConvertOneFileTest, NamesTheOutputAfterTheFormatOrKeepsTheSourceExtension) {
  WritePicture(source + L"/photo.JPG", MakePhoto(64, 48), kImageJpg);

  options.format = kPng;
  ASSERT_TRUE(Convert(L"photo.JPG"));
  EXPECT_EQ(outcome.result, FileOutcome::Converted);
  EXPECT_EQ(outcome.outputPath, written + L"/photo.png");
  EXPECT_EQ(LoadPicture(destination + L"/photo.png").GetType(), kImagePng);

  // With the format kept, the name takes the source's extension letter for letter, so "JPG" stays
  // in capitals, whereas a chosen format gives its own lower-case one.
  options.format = kKeep;
  options.destPath = folder / L"kept";
  ASSERT_TRUE(platform::CreateFolderWithParents(options.destPath));
  ASSERT_TRUE(Convert(L"photo.JPG"));
  EXPECT_EQ(outcome.outputPath, NormaliseFolderPath(options.destPath) + L"/photo.JPG");
  EXPECT_EQ(LoadPicture(outcome.outputPath).GetType(), kImageJpg);

  // Uses a folder of its own because on a file system that ignores case PHOTO.PNG and the earlier
  // photo.png are one name, and the existence check below could then be met by the old file.
  options.format = kPng;
  options.fileNameUppercase = true;
  options.destPath = folder / L"upper";
  ASSERT_TRUE(platform::CreateFolderWithParents(options.destPath));
  ASSERT_TRUE(Convert(L"photo.JPG"));
  EXPECT_EQ(outcome.outputPath, NormaliseFolderPath(options.destPath) + L"/PHOTO.PNG");  // the folder is never upper-cased
  EXPECT_TRUE(platform::FileExists(outcome.outputPath));
}

TEST_F(ConvertOneFileTest, NonPictureWritesNothingAndUsesNoNumber) {
  WriteText(source + L"/sub/notes.txt", "not a picture\n");
  WritePicture(source + L"/a.bmp", MakeDrawing(16, 16), kImageBmp);
  nameTemplate = NameTemplate(L"{#}.{ext}");
  options.saveFolderStructure = true;

  EXPECT_FALSE(Convert(L"notes.txt", L"/sub"));
  EXPECT_EQ(outcome.result, FileOutcome::NotAPicture);
  EXPECT_FALSE(platform::FileExists(destination + L"/sub"));  // no folder created either
  ASSERT_TRUE(Convert(L"a.bmp"));
  EXPECT_EQ(outcome.outputPath, written + L"/0.bmp");
}

// A 1 GB file of no format (a video among the photos; here a sparse file) is told from its
// head: no more of it is read, in memory or time.
TEST_F(ConvertOneFileTest, LargeNonPictureIsToldFromItsHead) {
  const std::wstring video = source + L"/video.mp4";
  WriteText(video, "");
  std::filesystem::resize_file(platform::ToUtf8(video), uint64_t{1} << 30);
  const codectest::Outcome converted = codectest::RunWithLittleMemory(
      [&](std::string& message) {
        const bool done = Convert(L"video.mp4");
        message = outcome.result == FileOutcome::NotAPicture ? "not a picture: " + outcome.reason : outcome.reason;
        return !done;
      },
      100);
  EXPECT_TRUE(converted.succeeded) << converted.message;
  EXPECT_EQ(converted.message, std::string("not a picture: ") + ImageErrorText(ImageError::UnknownFormat));
}

TEST_F(ConvertOneFileTest, MirrorsTheSubfolderOnlyWhenAsked) {
  WritePicture(source + L"/a.bmp", MakeDrawing(16, 16), kImageBmp);
  ASSERT_TRUE(platform::CreateFolderWithParents(source + L"/sub/deeper"));
  WritePicture(source + L"/sub/deeper/b.bmp", MakeDrawing(16, 16), kImageBmp);

  // The subfolder still says where the source lies, but with mirroring off it is dropped from the
  // output path.
  ASSERT_TRUE(Convert(L"b.bmp", L"/sub/deeper"));
  EXPECT_EQ(outcome.outputPath, written + L"/b.bmp");
  options.saveFolderStructure = true;
  // Nothing has made sub/deeper under the destination by now, so this passes only if the
  // conversion creates the folders itself.
  ASSERT_TRUE(Convert(L"b.bmp", L"/sub/deeper"));
  EXPECT_EQ(outcome.outputPath, written + L"/sub/deeper/b.bmp");
  EXPECT_TRUE(platform::FileExists(outcome.outputPath));
  // With mirroring still on, an empty relative folder has to give the destination itself, with no
  // doubled slash in the path.
  ASSERT_TRUE(Convert(L"a.bmp"));
  EXPECT_EQ(outcome.outputPath, written + L"/a.bmp");
}

// The target size of each resize type, seen in the written file.
struct SizeCase {
  // Becomes the last part of the test's name, so it has to be unique within the list and made of
  // letters, digits and underscores.
  const char* label;
  int format;
  int resizeType;
  // The values as a user would enter them, 0 where the resize type does not read them. The row
  // fixedWidthZero is the exception: its 0 is the input under test.
  int32_t width, height, percentage;
  uint32_t pictureWidth, pictureHeight;
  uint32_t expectedWidth, expectedHeight;
  bool shrinkOnly = false;
};

// Takes WithParamInterface instead of TestWithParam because the fixture already derives from
// testing::Test, which may be inherited only once.
class TargetSizes : public ConvertOneFileTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TargetSizes, ReachTheWrittenFile) {
  const SizeCase& c = GetParam();
  WritePicture(source + L"/p.bmp", MakePhoto(c.pictureWidth, c.pictureHeight), kImageBmp);
  options.format = c.format;
  options.resizeType = c.resizeType;
  options.width = c.width;
  options.height = c.height;
  options.percentage = c.percentage;
  options.shrinkOnly = c.shrinkOnly;
  ASSERT_TRUE(Convert(L"p.bmp")) << outcome.reason;
  // The size is taken from the file on disk, so a size that is worked out correctly but never
  // reaches the writer fails too.
  const CxImage result = LoadPicture(outcome.outputPath);
  EXPECT_EQ(result.GetWidth(), c.expectedWidth);
  EXPECT_EQ(result.GetHeight(), c.expectedHeight);
}

// Fractions are cut off, not rounded: a fixed height of 100 on 640 x 480 gives 133.3, so 133, and
// the WBMP example goes from 426.7 to 426 and then from 169.7 to 169. Some rows lie one below the
// exact figure, such as 479 x 359 for 75 percent, or 169 where 1200 x 800 fitted to 255 would give
// 170. Keep these as they are unless the size calculation itself is meant to change.
INSTANTIATE_TEST_SUITE_P(
    WorkedResults, TargetSizes,
    ::testing::Values(
        SizeCase{"percentage50", kPng, kPercentage, 0, 0, 50, 640, 480, 320, 240},
        SizeCase{"percentage75", kPng, kPercentage, 0, 0, 75, 640, 480, 479, 359},
        SizeCase{"percentage200", kPng, kPercentage, 0, 0, 200, 100, 50, 200, 100},
        SizeCase{"fixedWidth300", kPng, kFixedWidth, 300, 0, 0, 1000, 750, 300, 225},
        SizeCase{"fixedHeight100", kPng, kFixedHeight, 0, 100, 0, 640, 480, 133, 100},
        SizeCase{"bestFitEnlarges", kPng, kBestFit, 800, 600, 0, 100, 50, 800, 400},
        SizeCase{"exactSizeIgnoresAspect", kPng, kExact, 800, 600, 0, 100, 100, 800, 600},
        // A zero width is refused by the resample, so the picture keeps its size.
        SizeCase{"fixedWidthZero", kPng, kFixedWidth, 0, 0, 0, 64, 48, 64, 48},
        // WBMP holds at most 255 x 255: 640 x 426 is fitted again from 1200 x 800.
        SizeCase{"wbmpWorkedExample", kWbmp, kBestFit, 640, 640, 0, 1200, 800, 255, 169},
        SizeCase{"wbmpKeepsSmallSize", kWbmp, kNone, 0, 0, 0, 100, 50, 100, 50},
        // Icons get the same fit, so a photo becomes an icon instead of a failed save.
        SizeCase{"icoFitsIntoTheIconBox", kIco, kNone, 0, 0, 0, 1200, 800, 255, 169},
        // Only shrinking: a size that grows either side leaves the picture as it is.
        SizeCase{"shrinkOnlyBestFitWouldEnlarge", kPng, kBestFit, 1000, 1000, 0, 480, 320, 480, 320, true},
        SizeCase{"shrinkOnlyBestFitShrinks", kPng, kBestFit, 240, 240, 0, 480, 320, 240, 160, true},
        SizeCase{"shrinkOnlyPercentageOver100", kPng, kPercentage, 0, 0, 150, 100, 50, 100, 50, true},
        SizeCase{"shrinkOnlyPercentage50", kPng, kPercentage, 0, 0, 50, 640, 480, 320, 240, true},
        SizeCase{"shrinkOnlyExactGrowingOneSide", kPng, kExact, 600, 100, 0, 480, 320, 480, 320, true},
        SizeCase{"shrinkOnlyExactShrinking", kPng, kExact, 100, 100, 0, 480, 320, 100, 100, true},
        SizeCase{"shrinkOnlyFixedWidthWouldEnlarge", kPng, kFixedWidth, 960, 0, 0, 480, 320, 480, 320, true},
        SizeCase{"shrinkOnlyFixedHeightShrinks", kPng, kFixedHeight, 0, 160, 0, 480, 320, 240, 160, true},
        SizeCase{"shrinkOnlyWbmpStillFitsItsBox", kWbmp, kBestFit, 2000, 2000, 0, 1200, 800, 255, 169, true}),
    [](const auto& info) { return std::string(info.param.label); });

// Depth of the written file for the per-format rule and the chosen colour depth.
struct DepthCase {
  const char* label;
  int format;
  // Position 0 is "Remain Original", which leaves the depth to the format's own rule; 4 asks for 4
  // bits and 9 for 24.
  int bpp;  // colour depth list position
  bool photo;  // 24-bit photo, else an 8-bit drawing
  // The depth the file is stored with, which can be larger than the number of colours needs: the
  // TGA row has 32 colours in 8 bits.
  uint16_t expectedBpp;
  uint32_t maxColoursUsed;  // 0: not checked
};

class ColourDepths : public ConvertOneFileTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(ColourDepths, FollowTheFormatRule) {
  const DepthCase& c = GetParam();
  WritePicture(source + L"/p.bmp", c.photo ? MakePhoto(120, 90) : MakeDrawing(120, 90), kImageBmp);
  options.format = c.format;
  options.bpp = c.bpp;
  ASSERT_TRUE(Convert(L"p.bmp")) << outcome.reason;
  CxImage result = LoadPicture(outcome.outputPath);
  EXPECT_EQ(result.GetBpp(), c.expectedBpp);
  // Counts the palette indexes that really occur, since the stored depth alone cannot show a
  // reduction to 32 colours. Rows with 24-bit output have no palette to index, so they pass 0.
  if (c.maxColoursUsed != 0) {
    std::set<uint8_t> used;
    for (uint32_t y = 0; y < result.GetHeight(); ++y) {
      for (uint32_t x = 0; x < result.GetWidth(); ++x) used.insert(result.GetPixelIndex(x, y));
    }
    EXPECT_LE(used.size(), c.maxColoursUsed);
    // A picture that came out in one flat colour would meet the upper limit, so at least two
    // indexes must be in use.
    EXPECT_GT(used.size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ColourDepths,
    ::testing::Values(
        // TGA raises "Remain Original" to 5 bits: 32 colours, stored with 8 bits.
        DepthCase{"tgaRemainOriginal", kTga, 0, true, 8, 32},
        DepthCase{"png4Bits", kPng, 4, true, 4, 16},
        DepthCase{"jpgRaisesDrawingTo24", kJpg, 0, false, 24, 0},
        DepthCase{"gifCaps24At8", kGif, 9, true, 8, 256},
        DepthCase{"wbmpIsOneBit", kWbmp, 0, true, 1, 2}),
    [](const auto& info) { return std::string(info.param.label); });

// The written pixels equal the picture put through the steps by hand in their fixed
// order: a reduction before the effects, an enlargement after them.
TEST_F(ConvertOneFileTest, AppliesResizeAndEffectsInTheirFixedOrder) {
  const CxImage photo = MakePhoto(90, 60, 7);
  WritePicture(source + L"/p.bmp", photo, kImageBmp);
  // BMP stores the pixels without loss, which lets the two files be compared byte by byte.
  options.format = kBmp;
  options.normalize = options.grayScale = options.negative = options.mirror = options.flip = true;
  // Exact takes both sides as given, so the same two numbers can be handed to Resample below
  // without repeating any aspect calculation.
  options.resizeType = kExact;

  for (const bool enlarge : {false, true}) {
    options.width = enlarge ? 131 : 47;
    options.height = enlarge ? 97 : 33;
    // Each pass starts from an untouched copy, because the steps below change the picture in
    // place.
    CxImage expected = photo;
    // The place of the resize shows in the result: normalising works from the histogram, and
    // resampling first changes the pixels that histogram is made from.
    if (!enlarge) expected.Resample(options.width, options.height, 0);
    expected.HistogramNormalize();
    expected.GrayScale();
    expected.Negative();
    expected.Mirror();
    expected.Flip();
    if (enlarge) expected.Resample(options.width, options.height, 0);
    const std::wstring expectedPath = folder / (enlarge ? L"expected-large.bmp" : L"expected-small.bmp");
    WritePicture(expectedPath, expected, kImageBmp);

    // Both passes write p.bmp to the same folder, so the second would otherwise meet the first
    // one's output.
    options.overwriteExistingFile = true;
    ASSERT_TRUE(Convert(L"p.bmp")) << outcome.reason;
    EXPECT_EQ(FileBytes(outcome.outputPath), FileBytes(expectedPath)) << (enlarge ? "enlarged" : "reduced");
  }
}

// The quantization tables (luminance, then chrominance, in natural order) that libjpeg
// makes for `quality`.
std::vector<uint16_t> TablesForQuality(int quality) {
  // Only sets up a compressor and reads its tables; no picture is compressed. The error manager
  // must be attached before the create call, and the colour space set before jpeg_set_defaults,
  // which relies on it.
  jpeg_error_mgr errors;
  jpeg_compress_struct compress{};
  compress.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compress);
  compress.in_color_space = JCS_RGB;
  compress.input_components = 3;
  jpeg_set_defaults(&compress);
  // FALSE lets entries go above 255. At quality 1 the standard tables are scaled by 50, so a 16
  // becomes 800; TRUE would cut it to 255 and give different tables.
  jpeg_set_quality(&compress, quality, FALSE);
  std::vector<uint16_t> tables;
  // Slot 0 is luminance and slot 1 chrominance, 64 values each. They are copied out here because
  // the destroy call below frees them.
  for (int i = 0; i < 2; ++i) tables.insert(tables.end(), compress.quant_tbl_ptrs[i]->quantval, compress.quant_tbl_ptrs[i]->quantval + DCTSIZE2);
  jpeg_destroy_compress(&compress);
  return tables;
}

// The same two tables as a JPEG file holds them.
std::vector<uint16_t> TablesOf(const std::string& file) {
  // The header is enough, since no pixels are needed. The bytes are read in place, so the string
  // has to outlive the decompressor, and they must form a valid JPEG: libjpeg's standard error
  // handler ends the process on a fatal error.
  jpeg_error_mgr errors;
  jpeg_decompress_struct decompress{};
  decompress.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&decompress);
  jpeg_mem_src(&decompress, reinterpret_cast<const unsigned char*>(file.data()), file.size());
  jpeg_read_header(&decompress, TRUE);
  std::vector<uint16_t> tables;
  for (int i = 0; i < 2; ++i) {
    // A file with a single table yields 64 values instead of 128, so the comparison fails with a
    // message instead of reading through a null pointer.
    if (decompress.quant_tbl_ptrs[i] == nullptr) break;
    tables.insert(tables.end(), decompress.quant_tbl_ptrs[i]->quantval, decompress.quant_tbl_ptrs[i]->quantval + DCTSIZE2);
  }
  jpeg_destroy_decompress(&decompress);
  return tables;
}

TEST_F(ConvertOneFileTest, QualityReachesEveryLossyWriter) {
  WritePicture(source + L"/p.bmp", MakePhoto(160, 120), kImageBmp);
  options.overwriteExistingFile = true;
  options.format = kJpg;
  // For JPEG the exact tables can be compared, which proves that the very number arrives,
  // including both ends of the range, 1 and 100.
  for (const int32_t quality : {1, 50, 90, 100}) {
    options.quality = quality;
    ASSERT_TRUE(Convert(L"p.bmp")) << outcome.reason;
    EXPECT_EQ(TablesOf(FileBytes(outcome.outputPath)), TablesForQuality(quality)) << quality;
  }
  // The other writers are judged by size alone: the same photo at quality 90 must take more bytes
  // than at 20, which fails if a writer ignores the setting.
  for (const int format : {kJpg, kTif, kWebp, kJp2, kJ2c}) {
    size_t sizes[2] = {};
    for (const int32_t quality : {20, 90}) {
      options.format = format;
      options.quality = quality;
      ASSERT_TRUE(Convert(L"p.bmp")) << outcome.reason;
      // The comparison serves as the index: quality 20 goes to slot 0 and 90 to slot 1.
      sizes[quality == 90] = FileBytes(outcome.outputPath).size();
    }
    EXPECT_LT(sizes[0], sizes[1]) << "format " << format;
  }
}

// Dates as the file system keeps them: the source's are set to a time long past.
TEST_F(ConvertOneFileTest, OutputsGetTheSourceDatesOnlyWhenAsked) {
  WritePicture(source + L"/p.bmp", MakePhoto(32, 24), kImageBmp);
  // File times are counted in nanoseconds. The fraction used below is a multiple of 100, the step
  // in which Windows keeps them, so it is not lost there.
  constexpr int64_t kSecond = 1'000'000'000;
  ASSERT_TRUE(platform::SetFileTimes(source + L"/p.bmp", {981'173'106 * kSecond + 123'456'700, 917'740'800 * kSecond}));
  // Read back instead of reusing the numbers just set, so the outputs are compared with what the
  // file system really stored.
  const platform::FileTimes sourceTimes = platform::ReadFileTimes(source + L"/p.bmp").value();
  struct Case {
    const char* name;
    bool keep;
    bool inPlace;  // the source replaced by its output
  };
  options.overwriteExistingFile = true;
  // The in-place case has to be last because it overwrites the source. Keeping the format gives
  // the output the source's own name, and the dates can then come only from before the write,
  // which is why the expected ones were read above.
  for (const Case& c : {Case{"not asked", false, false}, Case{"asked", true, false}, Case{"in place", true, true}}) {
    options.keepFileDates = c.keep;
    options.destPath = c.inPlace ? source : destination;
    options.format = c.inPlace ? kKeep : kPng;
    ASSERT_TRUE(Convert(L"p.bmp")) << c.name << ": " << outcome.reason;
    const std::optional<platform::FileTimes> written = platform::ReadFileTimes(outcome.outputPath);
    ASSERT_TRUE(written) << c.name;
    if (c.keep) {
      EXPECT_EQ(*written, sourceTimes) << c.name;
    } else {
      // The output was written just now and the source is dated years back, so an hour's margin is
      // ample for coarse clocks.
      EXPECT_GT(written->modified, sourceTimes.modified + 3600 * kSecond) << c.name;
    }
  }
}

TEST(ConversionOptions, StoredValuesOutsideTheirRangesCountAsTheNearestChoice) {
  struct Case {
    int32_t storedQuality, quality;
    int32_t storedMetadata;
    MetadataChoice metadata;
  };
  // Quality is held within 1 to 100, so -5 becomes 1 and 250 becomes 100. Metadata is not clamped
  // that way: both -1 and 3 fall back to keeping everything.
  const Case cases[] = {
      {90, 90, 1, kMetadataRemoveLocation}, {0, 1, 2, kMetadataRemoveAll}, {-5, 1, -1, kMetadataKeepAll},
      {100, 100, 3, kMetadataKeepAll},      {250, 100, 0, kMetadataKeepAll},
  };
  for (const Case& c : cases) {
    SettingsStore store;
    // Fills in the other settings, so that only the two values under test differ between cases.
    PutDefaults(store);
    store.SetInteger(keys::Quality, c.storedQuality);
    store.SetInteger(keys::Metadata, c.storedMetadata);
    const ConversionOptions options = ConversionOptions::FromStore(store);
    EXPECT_EQ(options.quality, c.quality) << c.storedQuality;
    EXPECT_EQ(options.metadata, c.metadata) << c.storedMetadata;
  }
}

// A file of tests/data/imaging.
std::wstring ImagingDataFile(const std::wstring& name) { return TestDataFile(L"imaging/" + name); }

// The source's colour profile reaches the output through resizing, effects and depth
// changes, in every format that holds one, as long as the output's pixels are colour.
TEST_F(ConvertOneFileTest, ColourProfileSurvivesTheConversionSteps) {
  // Copied byte for byte, because writing the picture anew could change the profile this test
  // follows.
  WriteText(source + L"/photo.jpg", FileBytes(ImagingDataFile(L"profile/photo.jpg")));
  const std::vector<uint8_t> profile = LoadPicture(source + L"/photo.jpg").GetIccProfile();
  // Without a profile in the source, the rows that expect it kept would compare empty with empty
  // and pass.
  ASSERT_FALSE(profile.empty());
  struct Case {
    const char* name;
    int format;
    int bpp;
    int resizeType;
    bool effects;  // normalize, negative, mirror and flip
    bool grey;
    bool kept;
  };
  const Case cases[] = {
      {"same format", kKeep, 0, kNone, false, false, true},
      {"JPEG enlarged", kJpg, 0, kPercentage, true, false, true},
      {"PNG of 4 bits, reduced", kPng, 4, kBestFit, true, false, true},
      {"TIFF of 8 bits", kTif, 8, kNone, true, false, true},
      {"PNG made grey holds grey pixels", kPng, 0, kNone, false, true, false},
  };
  options.overwriteExistingFile = true;
  // Percentage and box are set once for all rows, and each row's resize type picks the one that
  // applies: 150 percent enlarges, the 10 x 10 box reduces.
  options.percentage = 150;
  options.width = options.height = 10;
  for (const Case& c : cases) {
    options.format = c.format;
    options.bpp = c.bpp;
    options.resizeType = c.resizeType;
    // Every row sets all its switches again, since those of the row before are still in the
    // options.
    options.normalize = options.negative = options.mirror = options.flip = c.effects;
    options.grayScale = c.grey;
    ASSERT_TRUE(Convert(L"photo.jpg")) << c.name << ": " << outcome.reason;
    EXPECT_EQ(LoadPicture(outcome.outputPath).GetIccProfile(), c.kept ? profile : std::vector<uint8_t>{}) << c.name;
  }
}

// Formats that hold no profile are shown as sRGB: an Adobe RGB photo written as BMP or GIF
// has the pixels ImageMagick gives it with `-profile sRGB.icc`.
TEST_F(ConvertOneFileTest, FormatsWithoutAProfileGetSrgbPixels) {
#ifdef _WIN32
  GTEST_SKIP() << "ImageMagick is not available to Windows programs";
#else
  const std::string srgb = "/usr/share/color/icc/sRGB.icc";
  // The test needs both the program and the profile file, and is skipped when either is absent, as
  // neither comes with the tests.
  if (std::system("convert -version >/dev/null 2>&1") != 0 || !platform::FileExists(platform::FromUtf8(srgb))) {
    GTEST_SKIP() << "convert or Debian's sRGB profile is not installed";
  }
  const std::wstring photo = ImagingDataFile(L"profile/photo.jpg");
  WriteText(source + L"/photo.jpg", FileBytes(photo));
  const std::wstring reference = folder / L"reference.bmp";
  const std::string command = "convert '" + platform::ToUtf8(photo) + "' -profile " + srgb + " '" +
                              platform::ToUtf8(reference) + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const CxImage expected = LoadPicture(reference);
  // The photo's numbers as stored are far from sRGB's: a conversion that did nothing fails.
  ASSERT_GT(codectest::MaxColourDifference(LoadPicture(source + L"/photo.jpg"), expected), 20);

  constexpr int kAgreement = 1;  // measured: 1 level at most, for both
  // GIF gets the same limit as BMP, so its reduction to 256 colours must stay within one level as
  // well.
  for (const int format : {kBmp, kGif}) {
    options.format = format;
    ASSERT_TRUE(Convert(L"photo.jpg")) << outcome.reason;
    const CxImage converted = LoadPicture(outcome.outputPath);
    EXPECT_TRUE(converted.GetIccProfile().empty());
    EXPECT_LE(codectest::MaxColourDifference(converted, expected), kAgreement) << format;
  }
#endif
}

// How a file's colours are shown: through its profile, as sRGB without one.
CxImage Shown(CxImage picture) {
  imaging::ConvertToSrgb(picture);
  return picture;
}

// Grey pictures show the colours of the BMP output of the same conversion, whose pixels
// are sRGB, whatever the output can hold: a grey JPEG under a grey profile (linear light)
// written where the profile cannot go along (WebP, AVIF and JPEG, whose conversions give
// 24 bits, store colours), or can (PNG),
// and an Adobe RGB photo made grey, whose grey is the lightness of its sRGB colours.
TEST_F(ConvertOneFileTest, GreyOutputsShowWhatTheBmpOutputShows) {
  CxImage grey = LoadPicture(ImagingDataFile(L"profile/photo.jpg"));
  ASSERT_TRUE(grey.GrayScale());
  grey.SetIccProfile(testprofiles::LinearGrey());
  WritePicture(source + L"/grey.jpg", grey, kImageJpg);
  ASSERT_FALSE(LoadPicture(source + L"/grey.jpg").GetIccProfile().empty());
  WriteText(source + L"/photo.jpg", FileBytes(ImagingDataFile(L"profile/photo.jpg")));
  struct Case {
    const wchar_t* file;
    bool grayScale;
    int format;
    int agreement;  // AVIF and JPEG code the grey levels with loss (measured: 1 level)
  };
  const Case cases[] = {
      {L"grey.jpg", false, kWebp, 0}, {L"grey.jpg", false, kAvif, 3}, {L"grey.jpg", false, kJpg, 3},
      {L"grey.jpg", false, kPng, 0},  {L"photo.jpg", true, kPng, 0},  {L"photo.jpg", true, kWebp, 0},
      {L"photo.jpg", true, kTif, 0},
  };
  options.overwriteExistingFile = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.file) + (c.grayScale ? " made grey" : "") + " as format " +
                 std::to_string(c.format));
    options.grayScale = c.grayScale;
    options.format = kBmp;
    ASSERT_TRUE(Convert(c.file)) << outcome.reason;
    const CxImage expected = LoadPicture(outcome.outputPath);
    options.format = c.format;
    ASSERT_TRUE(Convert(c.file)) << outcome.reason;
    EXPECT_LE(codectest::MaxColourDifference(Shown(LoadPicture(outcome.outputPath)), expected), c.agreement);
  }
}

// A portrait photo stored on its side is upright before the target size is worked out.
TEST_F(ConvertOneFileTest, TurnsThePictureUprightBeforeResizing) {
  WriteText(source + L"/portrait.jpg", FileBytes(ImagingDataFile(L"orientation/jpeg-6.jpg")));  // 24 x 16 stored
  options.format = kPng;
  // The stored 24 x 16 becomes 16 x 24 once upright, and height 12 then gives 16 * 12 / 24 = 8 for
  // the width. Resizing first would give 18 x 12 and, after turning, 12 x 18.
  options.resizeType = kFixedHeight;
  options.height = 12;
  ASSERT_TRUE(Convert(L"portrait.jpg")) << outcome.reason;
  const CxImage result = LoadPicture(outcome.outputPath);
  EXPECT_EQ(result.GetWidth(), 8u);
  EXPECT_EQ(result.GetHeight(), 12u);
}

bool Clear(const CxImage& picture, uint32_t x, uint32_t y) { return codectest::ShownAlpha(picture, x, y) == 0; }

// A PNG whose transparency is one colour named in a transparency chunk (grey or RGB, at
// low and 16-bit depths, beside gamma and colour profile chunks) keeps exactly those
// pixels transparent as PNG and as GIF at the depth it has.
TEST_F(ConvertOneFileTest, AColourKeyStaysTransparentAsPngAndGif) {
  const wchar_t* const files[] = {L"colour-key/rgb-16-profile.png", L"ftbwn0g16.png", L"ftbbn0g04.png",
                                  L"ftbrn2c08.png"};
  options.overwriteExistingFile = true;
  for (const wchar_t* file : files) {
    const std::wstring name = std::filesystem::path(file).filename().wstring();
    WriteText(source + L"/" + name, FileBytes(ImagingDataFile(file)));
    const CxImage original = LoadPicture(source + L"/" + name);
    for (const int format : {kPng, kGif}) {
      SCOPED_TRACE(platform::ToUtf8(name) + " as format " + std::to_string(format));
      options.format = format;
      ASSERT_TRUE(Convert(name)) << outcome.reason;
      const CxImage converted = LoadPicture(outcome.outputPath);
      ASSERT_EQ(converted.GetWidth(), original.GetWidth());
      uint32_t clear = 0;
      uint32_t mismatches = 0;
      for (uint32_t y = 0; y < original.GetHeight(); ++y) {
        for (uint32_t x = 0; x < original.GetWidth(); ++x) {
          clear += Clear(original, x, y) ? 1 : 0;
          mismatches += Clear(original, x, y) != Clear(converted, x, y) ? 1 : 0;
        }
      }
      EXPECT_GT(clear, 0u);
      EXPECT_EQ(mismatches, 0u);
    }
  }
}

// HEIF is only read: kept in its own format it fails with a reason naming it and writes
// nothing, like a metafile; any writable format converts it.
TEST_F(ConvertOneFileTest, ReadOnlyCameraFormatsFailToRemainAsTheyAre) {
  struct ReadOnlyCase {
    const wchar_t* file;
    const char* reason;
  };
  for (const ReadOnlyCase& c : {ReadOnlyCase{L"photo.heic", "Save HEIF not supported"}}) {
    // Adds the file name to any failure in this pass of the loop.
    SCOPED_TRACE(std::wstring(c.file));
    WriteText(source + L"/" + c.file, FileBytes(ImagingDataFile(c.file)));
    options.format = kKeep;
    EXPECT_FALSE(Convert(c.file));
    EXPECT_EQ(outcome.result, FileOutcome::Failed);
    EXPECT_EQ(outcome.reason, c.reason);
    EXPECT_FALSE(platform::FileExists(outcome.outputPath));

    // The same source must now succeed, which shows that the failure above came from the target
    // format and not from reading the file.
    options.format = kJpg;
    options.overwriteExistingFile = true;  // both files give photo.jpg
    ASSERT_TRUE(Convert(c.file)) << outcome.reason;
    const CxImage converted = LoadPicture(outcome.outputPath);
    EXPECT_EQ(converted.GetType(), kImageJpg);
    EXPECT_EQ(converted.GetWidth(), 48u);
    EXPECT_EQ(converted.GetHeight(), 32u);
  }
}

// The Metadata setting reaches the writer: the phone photo's EXIF and XMP go with it,
// without its GPS directory, or not at all.
TEST_F(ConvertOneFileTest, TheMetadataChoiceDecidesWhatTheOutputKeeps) {
  WriteText(source + L"/phone.jpg", FileBytes(ImagingDataFile(L"metadata/phone.jpg")));
  struct Case {
    MetadataChoice choice;
    bool exif, gps, xmp;
  };
  options.format = kPng;
  options.overwriteExistingFile = true;
  for (const Case& c : {Case{kMetadataKeepAll, true, true, true}, Case{kMetadataRemoveLocation, true, false, true},
                        Case{kMetadataRemoveAll, false, false, false}}) {
    options.metadata = c.choice;
    ASSERT_TRUE(Convert(L"phone.jpg")) << outcome.reason;
    const PictureMetadata kept = LoadPicture(outcome.outputPath).GetMetadata();
    // When everything was removed the EXIF bytes are empty and Parse gives no value, which is how
    // the missing block is recognised.
    const std::optional<imaging::ExifBlock> exif = imaging::ExifBlock::Parse(kept.exif);
    EXPECT_EQ(exif.has_value(), c.exif) << c.choice;
    // Testing the optional first keeps an absent block from being dereferenced, and makes it count
    // as having no GPS data.
    EXPECT_EQ(exif && exif->Gps(), c.gps) << c.choice;
    EXPECT_EQ(!kept.xmp.empty(), c.xmp) << c.choice;
  }
}

// A JPEG goes into JPEG XL as its DCT data only when nothing would change its pixels (a
// photo stored on its side is shown upright by the JPEG XL header); with all metadata
// kept, djxl, where installed, then rebuilds the very file. Either way the JPEG XL file
// shows the picture as Load shows its source: of two EXIF segments, the first decides
// whether the picture is turned.
TEST_F(ConvertOneFileTest, JpegToJpegXlIsLosslessOnlyWhenThePixelsPassUnchanged) {
  WritePicture(source + L"/plain.jpg", MakePhoto(64, 48), kImageJpg);
  WriteText(source + L"/turned.jpg", FileBytes(ImagingDataFile(L"metadata/phone.jpg")));
  const std::string plain = FileBytes(source + L"/plain.jpg");
  const std::vector<uint8_t> upright = codectest::ExifBlockOf({{codectest::kExifOrientation, 1}});
  const std::vector<uint8_t> onItsSide = codectest::ExifBlockOf({{codectest::kExifOrientation, 6}});
  const codecs::OutputBytes twoExif =
      codectest::WithExifSegments(codecs::OutputBytes(plain.begin(), plain.end()), {upright, onItsSide});
  WriteText(source + L"/two-exif.jpg", std::string(twoExif.begin(), twoExif.end()));
  struct Case {
    const char* name;
    const wchar_t* file;
    int resizeType;
    bool negative;
    MetadataChoice metadata;
    JpegToJxl expected;
  };
  const Case cases[] = {
      {"unchanged", L"plain.jpg", kNone, false, kMetadataKeepAll, JpegToJxl::Recompressed},
      {"metadata to remove, but none there", L"plain.jpg", kNone, false, kMetadataRemoveAll, JpegToJxl::Recompressed},
      {"resized", L"plain.jpg", kPercentage, false, kMetadataKeepAll, JpegToJxl::PixelsEncoded},
      {"an effect", L"plain.jpg", kNone, true, kMetadataKeepAll, JpegToJxl::PixelsEncoded},
      {"stored on its side", L"turned.jpg", kNone, false, kMetadataKeepAll, JpegToJxl::Recompressed},
      {"upright by its first EXIF segment", L"two-exif.jpg", kNone, false, kMetadataKeepAll, JpegToJxl::Recompressed},
  };
  options.format = kJxl;
  options.overwriteExistingFile = true;
  options.percentage = 50;
  const bool djxl = std::system("djxl --version >/dev/null 2>&1") == 0;
  for (const Case& c : cases) {
    options.resizeType = c.resizeType;
    options.negative = c.negative;
    options.metadata = c.metadata;
    ASSERT_TRUE(Convert(c.file)) << c.name << ": " << outcome.reason;
    EXPECT_EQ(outcome.jpegToJxl, c.expected) << c.name;
    const CxImage converted = LoadPicture(outcome.outputPath);
    EXPECT_EQ(converted.GetType(), kImageJxl) << c.name;
    if (c.resizeType == kNone) {
      EXPECT_EQ(converted.GetWidth(), LoadPicture(source + L"/" + c.file).GetWidth()) << c.name;
    }
    if (!djxl || c.expected != JpegToJxl::Recompressed) continue;
    const std::wstring rebuilt = folder / L"rebuilt.jpg";
    const std::string command =
        "djxl '" + platform::ToUtf8(outcome.outputPath) + "' '" + platform::ToUtf8(rebuilt) + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << c.name;
    EXPECT_EQ(FileBytes(rebuilt), FileBytes(source + L"/" + c.file)) << c.name;
  }
  // Other conversions say nothing of it.
  options.format = kPng;
  ASSERT_TRUE(Convert(L"plain.jpg"));
  EXPECT_EQ(outcome.jpegToJxl, JpegToJxl::NotApplicable);
}

}  // namespace

namespace {

// Three frames that differ all over, each shown for its own time.
CxImage MakeAnimation(uint32_t width, uint32_t height) {
  CxImage animation = MakePhoto(width, height);
  animation.SetFrameDelay(100);
  animation.SetLoopCount(0);
  for (uint32_t i = 1; i < 3; ++i) {
    CxImage frame = MakePhoto(width, height, i);
    if (i == 1) frame.Negative();
    if (i == 2) frame.Mirror();
    frame.SetFrameDelay(100 + 50 * i);
    animation.AddFrame(std::move(frame));
  }
  return animation;
}

// Mean difference of the colour channels of two pictures of the same size.
double MeanColourDifference(const CxImage& a, const CxImage& b) {
  double sum = 0;
  for (uint32_t y = 0; y < a.GetHeight(); ++y) {
    for (uint32_t x = 0; x < a.GetWidth(); ++x) {
      const RgbQuad p = a.GetPixelColor(x, y);
      const RgbQuad q = b.GetPixelColor(x, y);
      sum += std::abs(p.red - q.red) + std::abs(p.green - q.green) + std::abs(p.blue - q.blue);
    }
  }
  return sum / (3.0 * a.GetWidth() * a.GetHeight());
}

}  // namespace

// Every frame is resized by itself; a format of one picture gets the first frame.
TEST_F(ConvertOneFileTest, AnimationsAreResizedFrameByFrame) {
  WritePicture(source + L"/a.webp", MakeAnimation(80, 60), kImageWebp);
  const CxImage loaded = LoadPicture(source + L"/a.webp");
  ASSERT_EQ(loaded.GetFrameCount(), 3u);
  options.resizeType = kPercentage;
  options.percentage = 50;
  for (const int format : {kGif, kWebp, kPng, kTif}) {
    options.format = format;
    ASSERT_TRUE(Convert(L"a.webp")) << outcome.reason;
    const CxImage result = LoadPicture(outcome.outputPath);
    ASSERT_EQ(result.GetFrameCount(), 3u) << platform::ToUtf8(outcome.outputPath);
    for (uint32_t i = 0; i < 3; ++i) {
      CxImage expected = loaded.GetFrame(i);
      expected.Resample(40, 30, 0);
      EXPECT_EQ(result.GetFrame(i).GetWidth(), 40u);
      EXPECT_EQ(result.GetFrame(i).GetHeight(), 30u);
      // Through GIF's palettes, WebP's and TIFF's lossy coding of the true-colour frames;
      // another frame, or one resized with the others' size, is off by far more.
      EXPECT_LE(MeanColourDifference(result.GetFrame(i), expected), 6.0)
          << platform::ToUtf8(outcome.outputPath) << ", frame " << i;
      if (format != kTif) {
        EXPECT_EQ(result.GetFrame(i).GetFrameDelay(), 100 + 50 * i);
      }
    }
  }
  options.format = kBmp;
  ASSERT_TRUE(Convert(L"a.webp")) << outcome.reason;
  const CxImage first = LoadPicture(outcome.outputPath);
  EXPECT_EQ(first.GetFrameCount(), 1u);
  EXPECT_EQ(first.GetWidth(), 40u);
}

// Each frame, or each page of a document, as a file of its own for formats that hold
// one picture; formats that hold them all still get one file.
TEST_F(ConvertOneFileTest, EachFrameAsAFileNumbersTheFiles) {
  CxImage pages = MakeDrawing(40, 30);
  pages.AddFrame(MakePhoto(17, 50));
  pages.AddFrame(MakeDrawing(64, 8));
  WritePicture(source + L"/doc.tif", pages, kImageTif);
  options.frames = kFramesEach;
  options.format = kBmp;
  nameTemplate = NameTemplate(L"{name}_{frame}.{ext}");
  ASSERT_TRUE(Convert(L"doc.tif")) << outcome.reason;
  EXPECT_EQ(outcome.outputPath, written + L"/doc_1.bmp");
  ASSERT_EQ(outcome.framePaths, (std::vector<std::wstring>{written + L"/doc_2.bmp", written + L"/doc_3.bmp"}));
  const CxImage loaded = LoadPicture(source + L"/doc.tif");
  for (uint32_t i = 0; i < 3; ++i) {
    const CxImage page = LoadPicture(written + L"/doc_" + std::to_wstring(i + 1) + L".bmp");
    EXPECT_EQ(page.GetFrameCount(), 1u);
    EXPECT_EQ(codectest::MaxColourDifference(page, loaded.GetFrame(i)), 0) << "page " << i;
  }

  // One of the files there already, overwriting off: the source is skipped whole.
  ASSERT_TRUE(platform::RemoveFile(written + L"/doc_1.bmp"));
  ASSERT_TRUE(Convert(L"doc.tif") == false);
  EXPECT_EQ(outcome.result, FileOutcome::SkippedExisting);
  EXPECT_FALSE(platform::FileExists(written + L"/doc_1.bmp"));

  options.format = kTif;
  ASSERT_TRUE(Convert(L"doc.tif")) << outcome.reason;
  EXPECT_TRUE(outcome.framePaths.empty());
  EXPECT_EQ(LoadPicture(outcome.outputPath).GetFrameCount(), 3u);
}

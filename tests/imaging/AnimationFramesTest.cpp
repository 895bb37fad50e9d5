// Animations keep every frame, its delay and the loop count from GIF, WebP and APNG into
// GIF, WebP and APNG, each frame as ImageMagick's -coalesce composes it (APNG sources:
// Pillow's test files, with what Pillow's tests expect of them); documents keep every page
// into TIFF. Sources come from ImageMagick and gif2webp at test time; each test first
// asks whether the tool can do its part here and skips, saying why, where it cannot.
#include <gtest/gtest.h>

#include <tiffio.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "OutsideTools.h"
#include "TempFolder.h"
#include "imaging/formats/common/RgbRows.h"
#include "imaging/picture/CxImage.h"
#include "platform/Strings.h"

namespace {

using codecs::OutputBytes;
using Rgba = std::vector<uint8_t>;

bool MagickCoalesces() {
  static const bool can = RunQuietly("convert -version") &&
                          RunQuietly("convert -size 2x2 xc:red -size 2x2 xc:blue -coalesce +adjoin -depth 8 "
                                     "rgba:/dev/null");
  return can;
}

bool Gif2WebpAvailable() {
  static const bool available = RunQuietly("gif2webp -version");
  return available;
}

// ImageMagick's composition of every frame of `file`, as red, green, blue, alpha rows.
std::vector<Rgba> CoalescedFrames(const std::wstring& file, const TempFolder& folder, size_t frames) {
  const std::wstring pattern = folder / L"coalesced-%d.rgba";
  if (!RunQuietly("convert " + Quoted(file) + " -coalesce +adjoin -depth 8 rgba:" + Quoted(pattern))) {
    ADD_FAILURE() << "ImageMagick cannot compose " << platform::ToUtf8(file);
    return {};
  }
  std::vector<Rgba> result;
  for (size_t i = 0; i < frames; ++i) {
    result.push_back(codectest::ReadBytes(folder / (L"coalesced-" + std::to_wstring(i) + L".rgba")));
  }
  return result;
}

// Largest difference of any channel where either side shows; pixels transparent on both
// sides (alpha below half, which is all GIF tells) agree whatever colour they hold.
int FrameDifference(const CxImage& frame, const Rgba& reference) {
  const Rgba ours = codecs::RowsFromTop(frame, codecs::PixelLayout::kRgba);
  if (ours.size() != reference.size() || ours.empty()) return 256;
  int worst = 0;
  for (size_t i = 0; i < ours.size(); i += 4) {
    if (ours[i + 3] < 128 && reference[i + 3] < 128) continue;
    for (size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(ours[i + c] - reference[i + c]));
  }
  return worst;
}

// The mean difference over every channel of the pixels that either side shows.
double MeanFrameDifference(const CxImage& frame, const Rgba& reference) {
  const Rgba ours = codecs::RowsFromTop(frame, codecs::PixelLayout::kRgba);
  if (ours.size() != reference.size() || ours.empty()) return 256;
  double sum = 0;
  size_t counted = 0;
  for (size_t i = 0; i < ours.size(); i += 4) {
    if (ours[i + 3] < 128 && reference[i + 3] < 128) continue;
    for (size_t c = 0; c < 4; ++c) sum += std::abs(ours[i + c] - reference[i + c]);
    counted += 4;
  }
  return counted == 0 ? 0 : sum / static_cast<double>(counted);
}

struct Animation {
  const char* name;
  const char* magickFrames;  // what follows `convert` up to the output file
  std::vector<uint32_t> delays;  // milliseconds
  uint32_t loopCount;        // plays, 0 for ever
};

void PrintTo(const Animation& animation, std::ostream* out) { *out << animation.name; }

const Animation kAnimations[] = {
    // Smaller images placed on the first, each kept under the next.
    {"placed", "-dispose none -delay 20 -size 40x30 xc:red -delay 30 \\( -size 20x10 xc:blue -repage +5+5 \\) "
               "-delay 40 \\( -size 10x12 xc:lime -repage +24+14 \\) -loop 3",
     {200, 300, 400}, 3},
    // Transparent frames cut to what changes, each cleared to the background after it.
    {"cleared", "-dispose background -delay 10 -size 32x24 xc:none -fill red -draw 'circle 10,10 10,2' "
                "\\( -size 32x24 xc:none -fill blue -draw 'rectangle 14,6 30,20' \\) "
                "\\( -size 32x24 xc:none -fill lime -draw 'circle 20,14 20,8' \\) -layers OptimizePlus -loop 0",
     {100, 100, 100}, 0},
    // Images that give way to what was there before them.
    {"restored", "-delay 15 -size 30x30 xc:yellow -dispose previous \\( -size 10x10 xc:blue -repage +2+2 \\) "
                 "\\( -size 10x10 xc:red -repage +15+15 \\) -loop 2",
     {150, 150, 150}, 2},
};

class AnimationFrames : public ::testing::TestWithParam<Animation> {
 protected:
  void SetUp() override {
    if (!MagickCoalesces()) GTEST_SKIP() << "ImageMagick cannot compose frames here";
  }

  // The animation as ImageMagick writes it, or as gif2webp makes it from that.
  std::wstring Source(const std::wstring& extension) {
    const std::wstring gif = folder / L"source.gif";
    if (!RunQuietly(std::string("convert ") + GetParam().magickFrames + " " + Quoted(gif))) {
      ADD_FAILURE() << "ImageMagick cannot write " << GetParam().name;
      return {};
    }
    if (extension == L"gif") return gif;
    const std::wstring webp = folder / L"source.webp";
    if (!RunQuietly("gif2webp -quiet " + Quoted(gif) + " -o " + Quoted(webp))) {
      ADD_FAILURE() << "gif2webp cannot convert " << GetParam().name;
      return {};
    }
    return webp;
  }

  // Same frames, delays and loop count, each frame the reference's pixels, or close to
  // them on average when `lossy`.
  void ExpectFrames(const CxImage& picture, const std::vector<Rgba>& reference, bool lossy, const std::string& what) {
    const Animation& animation = GetParam();
    ASSERT_EQ(picture.GetFrameCount(), animation.delays.size()) << what;
    EXPECT_EQ(picture.GetLoopCount(), animation.loopCount) << what;
    for (uint32_t i = 0; i < picture.GetFrameCount(); ++i) {
      EXPECT_EQ(picture.GetFrame(i).GetFrameDelay(), animation.delays[i]) << what << ", frame " << i;
      if (lossy) {
        EXPECT_LE(MeanFrameDifference(picture.GetFrame(i), reference[i]), 12.0) << what << ", frame " << i;
      } else {
        EXPECT_EQ(FrameDifference(picture.GetFrame(i), reference[i]), 0) << what << ", frame " << i;
      }
    }
  }

  TempFolder folder;
};

TEST_P(AnimationFrames, GoFromGifAndWebpIntoGifWebpAndApng) {
  struct Output {
    uint32_t type;
    const wchar_t* name;
  };
  const Output outputs[] = {{kImageGif, L"out.gif"}, {kImageWebp, L"out.webp"}, {kImagePng, L"out.png"}};
  for (const std::wstring extension : {L"gif", L"webp"}) {
    if (extension == L"webp" && !Gif2WebpAvailable()) {
      std::cout << "[ SKIPPED ] gif2webp is missing: no WebP sources\n";
      continue;
    }
    const std::wstring source = Source(extension);
    ASSERT_FALSE(source.empty());
    const std::vector<Rgba> reference = CoalescedFrames(source, folder, GetParam().delays.size());
    ASSERT_EQ(reference.size(), GetParam().delays.size());
    CxImage picture;
    ASSERT_TRUE(picture.Load(source)) << picture.GetLastError();
    const std::string from = platform::ToUtf8(extension);
    ExpectFrames(picture, reference, false, "read from " + from);
    for (const Output& output : outputs) {
      const std::wstring path = folder / output.name;
      ASSERT_TRUE(picture.Save(path, output.type)) << picture.GetLastError();
      CxImage written;
      ASSERT_TRUE(written.Load(path)) << written.GetLastError();
      // A WebP source reads as true colour, which WebP writes lossy; these flat colours
      // keep close but for the blur of their edges, which chroma subsampling spreads over
      // much of these small frames; a wrong frame is off by 50 and more. GIF keeps the few
      // colours exactly.
      const bool lossy = output.type == kImageWebp && extension == L"webp";
      ExpectFrames(written, reference, lossy, from + " into " + platform::ToUtf8(output.name));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, AnimationFrames, ::testing::ValuesIn(kAnimations),
                         [](const ::testing::TestParamInfo<Animation>& info) { return std::string(info.param.name); });

// Animations of another GIF library's own: every frame composed as ImageMagick composes it.
TEST(AnimationFiles, GiflibsAnimationsComposeAsImageMagickComposesThem) {
  if (!MagickCoalesces()) GTEST_SKIP() << "ImageMagick cannot compose animations here";
  const TempFolder folder;
  for (const wchar_t* name : {L"gif/fire.gif", L"gif/welcome2.gif"}) {
    SCOPED_TRACE(platform::ToUtf8(name));
    const std::wstring file = codectest::DataFile(name);
    CxImage picture;
    ASSERT_TRUE(picture.Load(file)) << picture.GetLastError();
    ASSERT_GT(picture.GetFrameCount(), 1u);
    const std::vector<Rgba> reference = CoalescedFrames(file, folder, picture.GetFrameCount());
    ASSERT_EQ(reference.size(), picture.GetFrameCount());
    for (uint32_t i = 0; i < picture.GetFrameCount(); ++i) {
      EXPECT_EQ(FrameDifference(picture.GetFrame(i), reference[i]), 0) << "frame " << i;
    }
  }
}

// A true-colour frame goes into GIF through the quantizer with a palette of its own,
// transparency kept as its own entry; palette frames keep their colours.
TEST(AnimationWriting, QuantizesTrueColourFramesAndKeepsTransparency) {
  CxImage first = codectest::PalettePicture(24, 16, 8, codectest::ColourfulPalette(40), 40);
  first.SetFrameDelay(70);
  CxImage photo = codectest::Gradient24(24, 16);
  ASSERT_TRUE(photo.AlphaCreate());
  for (uint32_t x = 0; x < 8; ++x) *photo.AlphaGetPointer(x, 3) = 0;
  photo.SetFrameDelay(1230);
  first.AddFrame(photo);
  first.SetLoopCount(0);
  OutputBytes gif = codectest::Encode(codecs::EncodeGif, first);
  CxImage read = codectest::Decode(codecs::DecodeGif, gif);
  ASSERT_EQ(read.GetFrameCount(), 2u);
  EXPECT_EQ(read.GetFrame(0).GetFrameDelay(), 70u);
  EXPECT_EQ(read.GetFrame(1).GetFrameDelay(), 1230u);
  EXPECT_EQ(read.GetLoopCount(), 0u);
  EXPECT_EQ(codectest::MaxColourDifference(read, first), 0);
  const CxImage& second = read.GetFrame(1);
  ASSERT_TRUE(second.AlphaIsValid());
  EXPECT_EQ(*second.AlphaGetPointer(3, 3), 0);
  EXPECT_EQ(*second.AlphaGetPointer(8, 3), 255);
  // The gradient's colours through an octree palette of 255 entries.
  const Rgba expected = codecs::RowsFromTop(photo, codecs::PixelLayout::kRgba);
  EXPECT_LE(FrameDifference(second, expected), 24);
}

// A still picture writes as it always has: no loop extension, one image.
TEST(AnimationWriting, StillPicturesStayStill) {
  CxImage still = codectest::PalettePicture(10, 10, 8, codectest::ColourfulPalette(8), 8);
  const OutputBytes gif = codectest::Encode(codecs::EncodeGif, still);
  const std::string text(gif.begin(), gif.end());
  EXPECT_EQ(text.find("NETSCAPE2.0"), std::string::npos);
  EXPECT_EQ(codectest::Decode(codecs::DecodeGif, gif).GetFrameCount(), 1u);
}

// --- Limits ---------------------------------------------------------------------------

// A GIF screen of side x side with `frames` images of one pixel, each shown 10 ms.
OutputBytes ManyFramesGif(uint32_t frames, uint16_t side) {
  const auto low = static_cast<uint8_t>(side & 0xFF);
  const auto high = static_cast<uint8_t>(side >> 8);
  OutputBytes gif = {'G', 'I', 'F', '8', '9', 'a', low, high, low, high, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  for (uint32_t i = 0; i < frames; ++i) {
    const uint8_t image[] = {0x21, 0xF9, 4, 0, 1, 0, 0, 0,                 // 10 ms
                             0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,              // 1 x 1 at 0, 0
                             2, 2, 0x44, 0x01, 0};                          // one index 0
    gif.insert(gif.end(), std::begin(image), std::end(image));
  }
  gif.push_back(0x3B);
  return gif;
}

// A caller that keeps the first frame alone (an output of one picture) has the others
// left undecoded, in every format of frames or pages; the first frame is the same.
TEST(AnimationReading, FurtherFramesAreReadOnlyWhenTheCallerKeepsThem) {
  const CxImage animation = codectest::Decode(codecs::DecodeGif, ManyFramesGif(5, 4));
  ASSERT_EQ(animation.GetFrameCount(), 5u);
  using ScalingReader = bool (*)(codecs::FileBytes, const LoadOptions&, CxImage&);
  const struct {
    const char* name;
    codectest::Encoder encode;
    ScalingReader decode;
  } formats[] = {{"GIF", codecs::EncodeGif, codecs::DecodeGifWith},
                 {"WebP", codecs::EncodeWebp, codecs::DecodeWebpWith},
                 {"PNG", codecs::EncodePng, codecs::DecodePngWith},
                 {"TIFF", codecs::EncodeTiff, codecs::DecodeTiffWith}};
  LoadOptions firstOnly;
  firstOnly.keepsFurtherFrames = [](uint32_t) { return false; };
  for (const auto& format : formats) {
    SCOPED_TRACE(format.name);
    const OutputBytes file = codectest::Encode(format.encode, animation);
    CxImage every;
    CxImage first;
    ASSERT_TRUE(format.decode(file, LoadOptions(), every)) << every.GetLastError();
    ASSERT_TRUE(format.decode(file, firstOnly, first)) << first.GetLastError();
    EXPECT_EQ(every.GetFrameCount(), 5u);
    EXPECT_EQ(first.GetFrameCount(), 1u);
    EXPECT_EQ(codectest::MaxColourDifference(first, every), 0);
  }
}

TEST(AnimationLimits, FramesBeyondThePixelLimitAreRefusedBeforeDecoding) {
  CxImage picture;
  const OutputBytes gif = ManyFramesGif(100000, 4000);
  EXPECT_FALSE(picture.Decode(gif));
  EXPECT_NE(std::string(picture.GetLastError()).find("frames"), std::string::npos) << picture.GetLastError();

  // A WebP canvas of 4000 x 4000 with 20 frames of one pixel.
  WebPConfig config;
  WebPPicture pixel;
  ASSERT_TRUE(WebPConfigInit(&config) && WebPPictureInit(&pixel));
  config.lossless = 1;
  pixel.use_argb = 1;
  pixel.width = pixel.height = 1;
  ASSERT_TRUE(WebPPictureAlloc(&pixel));
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  pixel.writer = WebPMemoryWrite;
  pixel.custom_ptr = &writer;
  ASSERT_TRUE(WebPEncode(&config, &pixel));
  WebPMux* mux = WebPMuxNew();
  for (int i = 0; i < 20; ++i) {
    WebPMuxFrameInfo frame{};
    frame.bitstream = WebPData{writer.mem, writer.size};
    frame.duration = 10;
    frame.id = WEBP_CHUNK_ANMF;
    ASSERT_EQ(WebPMuxPushFrame(mux, &frame, 1), WEBP_MUX_OK);
  }
  ASSERT_EQ(WebPMuxSetCanvasSize(mux, 4000, 4000), WEBP_MUX_OK);
  const WebPMuxAnimParams params{0, 0};
  ASSERT_EQ(WebPMuxSetAnimationParams(mux, &params), WEBP_MUX_OK);
  WebPData assembled{};
  ASSERT_EQ(WebPMuxAssemble(mux, &assembled), WEBP_MUX_OK);
  const OutputBytes webp(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  WebPMemoryWriterClear(&writer);
  WebPPictureFree(&pixel);
  EXPECT_FALSE(picture.Decode(webp));
  EXPECT_NE(std::string(picture.GetLastError()).find("frames"), std::string::npos) << picture.GetLastError();

  // Frames within the limit load.
  ASSERT_TRUE(picture.Decode(ManyFramesGif(12, 40))) << picture.GetLastError();
  EXPECT_EQ(picture.GetFrameCount(), 12u);
}

// --- Pages ----------------------------------------------------------------------------

// Writes a TIFF with libtiff: a directory per entry of `pages` (width, height, subfile
// type), each a flat grey level; `subIfds` more reduced pages hang below the first.
struct PageSpec {
  uint32_t width;
  uint32_t height;
  uint32_t subfileType;
  uint8_t grey;
};

bool WriteTiffPages(const std::wstring& path, const std::vector<PageSpec>& pages, int subIfds) {
  TIFF* tiff = TIFFOpen(platform::ToUtf8(path).c_str(), "w");
  if (tiff == nullptr) return false;
  bool ok = true;
  auto writePage = [&](const PageSpec& page) {
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, page.subfileType);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    const std::vector<uint8_t> row(page.width, page.grey);
    for (uint32_t y = 0; ok && y < page.height; ++y) {
      ok = TIFFWriteScanline(tiff, const_cast<uint8_t*>(row.data()), y, 0) >= 0;
    }
    ok = ok && TIFFWriteDirectory(tiff) != 0;
  };
  for (size_t i = 0; i < pages.size(); ++i) {
    if (i == 0 && subIfds > 0) {
      std::vector<toff_t> offsets(static_cast<size_t>(subIfds), 0);
      TIFFSetField(tiff, TIFFTAG_SUBIFD, static_cast<uint16_t>(subIfds), offsets.data());
    }
    writePage(pages[i]);
    for (int s = 0; i == 0 && s < subIfds; ++s) writePage({pages[0].width / 2, pages[0].height / 2, 1, 7});
  }
  TIFFClose(tiff);
  return ok;
}

TEST(DocumentPages, EveryPageOfTheChainAndNoReducedCopies) {
  TempFolder folder;
  const std::wstring path = folder / L"pages.tif";
  // Page 1 with two SubIFDs, a reduced copy in the chain, then two pages of other sizes.
  ASSERT_TRUE(WriteTiffPages(path, {{40, 30, 0, 10}, {20, 15, FILETYPE_REDUCEDIMAGE, 99}, {17, 50, 2, 20},
                                    {64, 8, 2, 30}},
                             2));
  CxImage picture;
  ASSERT_TRUE(picture.Load(path)) << picture.GetLastError();
  ASSERT_EQ(picture.GetFrameCount(), 3u);
  const uint32_t sizes[][3] = {{40, 30, 10}, {17, 50, 20}, {64, 8, 30}};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(picture.GetFrame(i).GetWidth(), sizes[i][0]);
    EXPECT_EQ(picture.GetFrame(i).GetHeight(), sizes[i][1]);
    EXPECT_EQ(picture.GetFrame(i).GetPixelColor(1, 1).red, sizes[i][2]);
  }
  // TIFF writes every page; ImageMagick finds them all.
  const std::wstring written = folder / L"written.tif";
  ASSERT_TRUE(picture.Save(written, kImageTif)) << picture.GetLastError();
  CxImage back;
  ASSERT_TRUE(back.Load(written)) << back.GetLastError();
  ASSERT_EQ(back.GetFrameCount(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(codectest::MaxColourDifference(back.GetFrame(i), picture.GetFrame(i)), 0) << "page " << i;
  }
}

TEST(DocumentPages, FaxPagesMadeByImageMagickStayPages) {
  if (!RunQuietly("convert -size 8x8 xc:white -monochrome -compress Group4 tiff:/dev/null")) {
    GTEST_SKIP() << "ImageMagick cannot write fax TIFF here";
  }
  TempFolder folder;
  const std::wstring path = folder / L"fax.tif";
  ASSERT_TRUE(RunQuietly("convert \\( -size 300x200 xc:white -fill black -draw 'rectangle 10,10 100,100' \\) "
                         "\\( -size 150x250 xc:white -fill black -draw 'circle 50,50 50,10' \\) "
                         "\\( -size 300x200 xc:black \\) -monochrome -compress Group4 " + Quoted(path)));
  CxImage picture;
  ASSERT_TRUE(picture.Load(path)) << picture.GetLastError();
  ASSERT_EQ(picture.GetFrameCount(), 3u);
  EXPECT_EQ(picture.GetFrame(1).GetWidth(), 150u);
  const std::wstring written = folder / L"written.tif";
  ASSERT_TRUE(picture.Save(written, kImageTif));
  CxImage back;
  ASSERT_TRUE(back.Load(written));
  ASSERT_EQ(back.GetFrameCount(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.GetFrame(i).GetBpp(), 1);
    EXPECT_EQ(codectest::MaxColourDifference(back.GetFrame(i), picture.GetFrame(i)), 0) << "page " << i;
  }
}

// The second directory's link to the next points back at the first.
TEST(DocumentPages, AChainThatLoopsIsRefused) {
  TempFolder folder;
  const std::wstring path = folder / L"loop.tif";
  ASSERT_TRUE(WriteTiffPages(path, {{8, 8, 0, 1}, {8, 8, 2, 2}}, 0));
  OutputBytes bytes = codectest::ReadBytes(path);
  ASSERT_EQ(bytes[0], 'I');
  auto u32 = [&](size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
  };
  const uint32_t first = u32(4);
  const uint32_t firstEntries = bytes[first] | bytes[first + 1] << 8;
  const uint32_t second = u32(first + 2 + 12 * firstEntries);
  ASSERT_NE(second, 0u);
  const uint32_t secondEntries = bytes[second] | bytes[second + 1] << 8;
  const size_t link = second + 2 + 12 * secondEntries;
  for (int b = 0; b < 4; ++b) bytes[link + b] = static_cast<uint8_t>(first >> (8 * b));
  CxImage picture;
  EXPECT_FALSE(picture.Decode(bytes));
  EXPECT_NE(std::string(picture.GetLastError()).find("loop"), std::string::npos) << picture.GetLastError();
}

}  // namespace

namespace {

// --- Animated PNG ---------------------------------------------------------------------

// Red, green, blue, alpha of pixel (x, y) counted from the top.
std::array<int, 4> PixelFromTop(const CxImage& frame, uint32_t x, uint32_t y) {
  const Rgba rows = codecs::RowsFromTop(frame, codecs::PixelLayout::kRgba);
  const size_t at = (size_t{y} * frame.GetWidth() + x) * 4;
  return {rows[at], rows[at + 1], rows[at + 2], rows[at + 3]};
}

// What the last frame shows at (0, 0) and (64, 32), as Pillow's tests of these files
// expect; a transparent pixel is only checked for its alpha.
TEST(AnimatedPng, ComposesEveryFrameByItsDisposalAndBlend) {
  struct Case {
    const wchar_t* file;
    std::array<int, 4> atOrigin;
    std::array<int, 4> atMiddle;
  };
  constexpr std::array<int, 4> kGreen{0, 255, 0, 255};
  constexpr std::array<int, 4> kClear{0, 0, 0, 0};
  const Case cases[] = {
      {L"dispose_op_none.png", kGreen, kGreen},
      {L"dispose_op_background.png", kClear, kClear},
      {L"dispose_op_previous.png", kGreen, kGreen},
      {L"dispose_op_previous_first.png", kClear, kClear},
      {L"dispose_op_background_region.png", {0, 0, 255, 255}, kClear},
      {L"dispose_op_previous_region.png", kGreen, kGreen},
      {L"blend_op_over.png", kGreen, kGreen},
      {L"split_fdat.png", kGreen, kGreen},
  };
  for (const Case& c : cases) {
    const std::string name = platform::ToUtf8(c.file);
    CxImage picture;
    ASSERT_TRUE(picture.Load(codectest::DataFile(std::wstring(L"apng/") + c.file))) << name << ": "
                                                                                     << picture.GetLastError();
    EXPECT_GT(picture.GetFrameCount(), 1u) << name;
    const CxImage& last = picture.GetFrame(picture.GetFrameCount() - 1);
    for (const auto& [x, y, expected] : {std::tuple{0u, 0u, c.atOrigin}, std::tuple{64u, 32u, c.atMiddle}}) {
      const std::array<int, 4> shown = PixelFromTop(last, x, y);
      if (expected[3] == 0) {
        EXPECT_EQ(shown[3], 0) << name << " at " << x << ", " << y;
      } else {
        EXPECT_EQ(shown, expected) << name << " at " << x << ", " << y;
      }
    }
  }
}

// A default image outside the animation stays the first frame, as libpng reads it;
// delays and plays come from the frame controls.
TEST(AnimatedPng, KeepsTheDefaultImageAndTheTimings) {
  CxImage picture;
  ASSERT_TRUE(picture.Load(codectest::DataFile(L"apng/single_frame_default.png")));
  ASSERT_EQ(picture.GetFrameCount(), 2u);
  EXPECT_EQ(PixelFromTop(picture, 0, 0), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(PixelFromTop(picture.GetFrame(1), 64, 32), (std::array<int, 4>{0, 255, 0, 255}));

  ASSERT_TRUE(picture.Load(codectest::DataFile(L"apng/delay.png")));
  ASSERT_GE(picture.GetFrameCount(), 5u);
  const uint32_t delays[] = {500, 1000, 500, 1000};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(picture.GetFrame(i + 1).GetFrameDelay(), delays[i]) << "frame " << i + 1;

  ASSERT_TRUE(picture.Load(codectest::DataFile(L"apng/num_plays_1.png")));
  EXPECT_EQ(picture.GetLoopCount(), 1u);

  ASSERT_TRUE(picture.Load(codectest::DataFile(L"apng/dispose_op_background_region.png")));
  // Into GIF, whose palette holds these few colours, and into WebP, lossy for true colour.
  struct Codec {
    codectest::Encoder encode;
    bool (*decode)(codecs::FileBytes, CxImage&);
    bool lossy;
  };
  for (const Codec& codec : {Codec{codecs::EncodeGif, codecs::DecodeGif, false},
                             Codec{codecs::EncodeWebp, codecs::DecodeWebp, true}}) {
    const CxImage back = codectest::Decode(codec.decode, codectest::Encode(codec.encode, picture));
    ASSERT_EQ(back.GetFrameCount(), picture.GetFrameCount());
    for (uint32_t i = 0; i < back.GetFrameCount(); ++i) {
      const Rgba expected = codecs::RowsFromTop(picture.GetFrame(i), codecs::PixelLayout::kRgba);
      if (codec.lossy) {
        EXPECT_LE(MeanFrameDifference(back.GetFrame(i), expected), 12.0) << "WebP frame " << i;
      } else {
        EXPECT_EQ(FrameDifference(back.GetFrame(i), expected), 0) << "GIF frame " << i;
      }
    }
  }
}

}  // namespace

// gdk-pixbuf's GIF conformance suite (tests/data/imaging/gif-test-suite): each case is a
// GIF and a .conf that says what a reader must show of it, frame by frame (pixels,
// delay) with the loop count, or no frame at all for a file not to be shown. Each case
// is read, written as WebP and as APNG and read back, and each of those written again as
// GIF, every time with the suite's frames, delays and loop count. The few cases this
// reader shows otherwise, on purpose, say how in the table below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/RgbRows.h"
#include "imaging/picture/CxImage.h"
#include "platform/Files.h"
#include "platform/Strings.h"

namespace {

using Rgba = std::vector<uint8_t>;

constexpr uint32_t kLargestWebpSide = 16383;
// A tolerance that lets any pixels pass.
constexpr int kUnchecked = 256;

std::wstring SuiteFile(const std::string& name) {
  return codectest::DataFile(L"gif-test-suite/" + platform::FromUtf8(name));
}

// The keys of each [section] of a .conf file.
using ConfSections = std::map<std::string, std::map<std::string, std::string>>;

ConfSections ReadConf(const std::string& name) {
  std::string text;
  EXPECT_TRUE(platform::ReadWholeFile(SuiteFile(name + ".conf"), text)) << name;
  ConfSections sections;
  std::string section;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    const size_t equals = line.find(" = ");
    if (equals == std::string::npos) {
      // "frames = " with nothing after it.
      if (line.back() == '=') sections[section][line.substr(0, line.find(' '))] = "";
      continue;
    }
    sections[section][line.substr(0, equals)] = line.substr(equals + 3);
  }
  return sections;
}

// Where this reader shows a case otherwise than the suite, and why.
enum Reading : uint32_t {
  kAsTheSuite = 0,
  // Ground of the screen that no image has covered yet shows the file's background
  // colour, as GIF89a defines it; the suite, as browsers do, shows it transparent.
  kBackgroundOnUncoveredGround = 1,
  // A first image reaching past the screen makes the screen larger, instead of being
  // cut at its edge; the screen's own part is as the suite has it.
  kScreenGrowsToTheFirstImage = 2,
  // An image shown for no time is a frame of its own, of no delay, as players show it;
  // the suite draws it into the next frame. The frames of a delay are the suite's.
  kImagesOfNoDelayAreFrames = 4,
  // An animation without a loop extension plays once; the suite loops it for ever.
  kPlaysOnceWithoutLoopExtension = 8,
  // A file without an image, or whose image has no pixels, is no picture and fails with
  // the reason; the suite shows a transparent screen.
  kFailsWithoutPixels = 16,
};

struct SuiteCase {
  const char* name;
  uint32_t reading = kAsTheSuite;
};

void PrintTo(const SuiteCase& c, std::ostream* out) { *out << c.name; }

struct ExpectedFrame {
  Rgba pixels;         // red, green, blue, alpha rows from the top
  uint32_t delay = 0;  // milliseconds
};

// What a case must read as.
struct Expected {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t plays = 1;  // as this program counts them: 0 for ever
  std::vector<ExpectedFrame> frames;
  bool fails = false;    // no picture at all
  bool mayFail = false;  // the suite gives no frame: the file is not to be shown
};

// The suite gives the loop extension's repeat count ("infinite" for 0, 0 where the
// file has none); this program counts plays, 0 for ever.
uint32_t PlaysOf(const std::string& loopCount) {
  if (loopCount == "infinite") return 0;
  return static_cast<uint32_t>(std::stoul(loopCount)) + 1;
}

// "#rrggbb" as an opaque pixel.
Rgba OpaqueColour(const std::string& text) {
  const auto value = static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16));
  return {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value), 255};
}

// The suite's frames, with the background colour on ground that none of them has shown
// before (what "not covered by an image" comes to in these cases).
void PutBackground(std::vector<ExpectedFrame>& frames, const Rgba& background) {
  if (frames.empty()) return;
  std::vector<bool> shown(frames.front().pixels.size() / 4, false);
  for (ExpectedFrame& frame : frames) {
    for (size_t pixel = 0; pixel < shown.size(); ++pixel) {
      uint8_t* rgba = frame.pixels.data() + pixel * 4;
      if (rgba[3] != 0) shown[pixel] = true;
      if (!shown[pixel]) std::copy(background.begin(), background.end(), rgba);
    }
  }
}

Expected ExpectedOf(const SuiteCase& c) {
  ConfSections conf = ReadConf(c.name);
  auto& config = conf["config"];
  Expected expected;
  expected.width = static_cast<uint32_t>(std::stoul(config["width"]));
  expected.height = static_cast<uint32_t>(std::stoul(config["height"]));
  expected.plays = PlaysOf(config["loop-count"]);
  std::istringstream frames(config["frames"]);
  for (std::string frame; std::getline(frames, frame, ',');) {
    auto& keys = conf[frame];
    const uint32_t centiseconds = keys.count("delay") != 0 ? static_cast<uint32_t>(std::stoul(keys["delay"])) : 0;
    expected.frames.push_back({codectest::ReadBytes(SuiteFile(keys["pixels"])), centiseconds * 10});
  }
  // A screen of no pixels is no picture; other cases of no frame show nothing certain.
  expected.fails = expected.width == 0 || expected.height == 0 || (c.reading & kFailsWithoutPixels) != 0;
  expected.mayFail = expected.frames.empty();
  if ((c.reading & kBackgroundOnUncoveredGround) != 0) {
    PutBackground(expected.frames, OpaqueColour(config["background"]));
  }
  if ((c.reading & kPlaysOnceWithoutLoopExtension) != 0) expected.plays = 1;
  return expected;
}

// The frames of `picture` that the suite has: with images of no delay as frames, those
// shown for a time and the last one.
std::vector<const CxImage*> FramesOfADelay(const CxImage& picture, bool imagesOfNoDelayAreFrames) {
  std::vector<const CxImage*> frames;
  for (uint32_t i = 0; i < picture.GetFrameCount(); ++i) {
    const CxImage& frame = picture.GetFrame(i);
    if (!imagesOfNoDelayAreFrames || frame.GetFrameDelay() != 0 || i + 1 == picture.GetFrameCount()) {
      frames.push_back(&frame);
    }
  }
  return frames;
}

// Largest difference of any channel, over the top-left part of `frame` that `reference`
// covers (width x height), where either side shows; pixels transparent on both sides
// agree whatever colour they hold, as the suite's own test compares them.
int FrameDifference(const CxImage& frame, const Rgba& reference, uint32_t width, uint32_t height) {
  const Rgba ours = codecs::RowsFromTop(frame, codecs::PixelLayout::kRgba);
  if (frame.GetWidth() < width || frame.GetHeight() < height || reference.size() != size_t{width} * height * 4) {
    return 256;
  }
  int worst = 0;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = ours.data() + (size_t{y} * frame.GetWidth() + x) * 4;
      const uint8_t* q = reference.data() + (size_t{y} * width + x) * 4;
      if (p[3] == 0 && q[3] == 0) continue;
      for (size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(p[c] - q[c]));
    }
  }
  return worst;
}

class GifTestSuite : public ::testing::TestWithParam<SuiteCase> {
 protected:
  // Frames, delays, loop count and pixels of `picture` as expected, each frame's pixels
  // within `tolerance`. The loop count is checked where it can be kept: on the file
  // read, and on animations written.
  void ExpectFrames(const CxImage& picture, int tolerance, bool checkPlays, const std::string& what) const {
    const uint32_t reading = GetParam().reading;
    const std::vector<const CxImage*> frames = FramesOfADelay(picture, (reading & kImagesOfNoDelayAreFrames) != 0);
    ASSERT_EQ(frames.size(), expected_.frames.size()) << what << ": " << picture.GetFrameCount() << " frames";
    if (checkPlays) {
      EXPECT_EQ(picture.GetLoopCount(), expected_.plays) << what;
    }
    const bool grows = (reading & kScreenGrowsToTheFirstImage) != 0;
    for (size_t i = 0; i < frames.size(); ++i) {
      const CxImage& frame = *frames[i];
      if (grows) {
        EXPECT_GT(uint64_t{frame.GetWidth()} * frame.GetHeight(), uint64_t{expected_.width} * expected_.height);
      } else {
        EXPECT_EQ(frame.GetWidth(), expected_.width) << what << ", frame " << i;
        EXPECT_EQ(frame.GetHeight(), expected_.height) << what << ", frame " << i;
      }
      EXPECT_EQ(frame.GetFrameDelay(), expected_.frames[i].delay) << what << ", frame " << i;
      EXPECT_LE(FrameDifference(frame, expected_.frames[i].pixels, expected_.width, expected_.height), tolerance)
          << what << ", frame " << i;
    }
  }

  const Expected expected_ = ExpectedOf(GetParam());
};

TEST_P(GifTestSuite, ReadsAsTheSuiteSays) {
  const SuiteCase& c = GetParam();
  const codecs::OutputBytes file = codectest::ReadBytes(SuiteFile(std::string(c.name) + ".gif"));
  CxImage picture;
  const bool read = picture.Decode(file);
  if (expected_.fails || (expected_.mayFail && !read)) {
    // Cleanly: the file is taken for a GIF and the reason told.
    EXPECT_FALSE(read) << "frames: " << picture.GetFrameCount();
    EXPECT_TRUE(picture.LoadRecognisedFormat());
    EXPECT_EQ(std::string(picture.GetLastError()).rfind("GIF", 0), 0u) << picture.GetLastError();
    return;
  }
  ASSERT_TRUE(read) << picture.GetLastError();
  if (expected_.mayFail) {
    // Shown, though the suite has no frame of it: the screen as the file gives it.
    EXPECT_EQ(picture.GetWidth(), expected_.width);
    EXPECT_EQ(picture.GetHeight(), expected_.height);
    return;
  }
  ExpectFrames(picture, 0, true, "read");
}

// Into WebP and APNG and from each back into GIF. APNG keeps every pixel; so does WebP
// for palette pictures, and a picture of more colours it writes with loss, so that only
// its frames and timings are checked. GIF keeps every pixel of these pictures too: the
// animations' frames have few colours, and a still of more keeps them in tiles.
TEST_P(GifTestSuite, KeepsItsFramesThroughWebpAndApngAndBack) {
  const SuiteCase& c = GetParam();
  if (expected_.fails || expected_.mayFail) return;  // no frames to keep
  CxImage picture;
  ASSERT_TRUE(picture.Decode(codectest::ReadBytes(SuiteFile(std::string(c.name) + ".gif"))));
  const bool animated = picture.GetFrameCount() > 1;
  struct Output {
    const char* name;
    codectest::Encoder encode;
    bool (*decode)(codecs::FileBytes, CxImage&);
    bool lossless;
  };
  for (const Output& output : {Output{"WebP", codecs::EncodeWebp, codecs::DecodeWebp, picture.GetBpp() <= 8},
                               Output{"APNG", codecs::EncodePng, codecs::DecodePng, true}}) {
    codecs::OutputBytes bytes;
    std::string error;
    const bool written = output.encode(picture, codectest::AllExtrasOf(picture), bytes, error);
    if (std::max(picture.GetWidth(), picture.GetHeight()) > kLargestWebpSide && output.encode == codecs::EncodeWebp) {
      EXPECT_FALSE(written);
      EXPECT_NE(error.find("16383"), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(written) << output.name << ": " << error;
    const std::string into = std::string("into ") + output.name;
    const CxImage back = codectest::Decode(output.decode, bytes);
    ExpectFrames(back, output.lossless ? 0 : kUnchecked, animated, into);
    const CxImage gif = codectest::Decode(codecs::DecodeGif, codectest::Encode(codecs::EncodeGif, back));
    ExpectFrames(gif, output.lossless ? 0 : kUnchecked, animated, into + " and back into GIF");
  }
}

const SuiteCase kCases[] = {
    {"255-codes"}, {"4095-codes-clear"}, {"4095-codes"}, {"all-blues"}, {"all-greens"}, {"all-reds"},
    {"animation-multi-image-explicit-zero-delay", kImagesOfNoDelayAreFrames},
    {"animation-multi-image", kImagesOfNoDelayAreFrames}, {"animation-no-delays"}, {"animation-speed"},
    {"animation-zero-delays"}, {"animation"}, {"comment"}, {"depth1"}, {"depth2"}, {"depth3"}, {"depth4"},
    {"depth5"}, {"depth6"}, {"depth7"}, {"depth8"}, {"disabled-transparent"}, {"dispose-keep"}, {"dispose-none"},
    {"dispose-restore-background", kBackgroundOnUncoveredGround},
    {"dispose-restore-previous", kImagesOfNoDelayAreFrames}, {"double-clears"}, {"extra-data"}, {"extra-pixels"},
    {"four-colors"}, {"gif87a-animation", kPlaysOnceWithoutLoopExtension}, {"gif87a"}, {"high-color"},
    {"icc-color-profile-empty"}, {"icc-color-profile"}, {"image-inside-bg", kBackgroundOnUncoveredGround},
    {"image-outside-bg", kBackgroundOnUncoveredGround | kScreenGrowsToTheFirstImage},
    {"image-overlap-bg", kBackgroundOnUncoveredGround | kScreenGrowsToTheFirstImage},
    {"image-zero-height", kFailsWithoutPixels}, {"image-zero-size", kFailsWithoutPixels},
    {"image-zero-width", kFailsWithoutPixels}, {"images-combine"}, {"images-overlap", kImagesOfNoDelayAreFrames},
    {"interlace"}, {"invalid-ascii-comment"}, {"invalid-background"}, {"invalid-code"}, {"invalid-colors"},
    {"invalid-transparent"}, {"invalid-utf8-comment"}, {"large-codes"}, {"large-comment"}, {"local-color-table"},
    {"loop-animexts"}, {"loop-buffer"}, {"loop-buffer_max"}, {"loop-infinite"}, {"loop-max"}, {"loop-once"},
    {"many-clears"}, {"max-codes"}, {"max-height"}, {"max-size"}, {"max-width"},
    {"missing-pixels", kBackgroundOnUncoveredGround}, {"no-clear-and-eoi"}, {"no-clear"},
    {"no-data", kFailsWithoutPixels}, {"no-eoi"}, {"no-global-color-table"}, {"nul-application-extension"},
    {"nul-comment"}, {"overflow-codes-max"}, {"overflow-codes"}, {"plain-text"}, {"transparent"},
    {"unknown-application-extension"}, {"unknown-extension"}, {"xmp-data-empty"}, {"xmp-data"}, {"zero-height"},
    {"zero-size"}, {"zero-width"},
};

INSTANTIATE_TEST_SUITE_P(Cases, GifTestSuite, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SuiteCase>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace

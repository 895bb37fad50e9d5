// Animated WebP files of other projects (tests/data/imaging/webp-animations) read frame
// for frame as libwebp's own animation decoder composes them, with their delays and loop
// count, the same pixels in every build, and keep them into APNG (every pixel) and GIF
// (the quantizer's palette, and one level of transparency).
#include <gtest/gtest.h>

#include <webp/demux.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/RgbRows.h"
#include "imaging/picture/CxImage.h"
#include "platform/Strings.h"

namespace {

using Rgba = std::vector<uint8_t>;

struct ReferenceFrame {
  Rgba pixels;  // red, green, blue, alpha rows from the top
  uint32_t delay = 0;
};

struct Reference {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t loopCount = 0;
  std::vector<ReferenceFrame> frames;
};

// The frames as WebPAnimDecoder composes them; each frame's delay is the time from its
// start to the next one's.
Reference DecodedByLibwebp(const codecs::OutputBytes& file) {
  Reference reference;
  WebPAnimDecoderOptions options;
  if (WebPAnimDecoderOptionsInit(&options) == 0) return reference;
  options.color_mode = MODE_RGBA;
  const WebPData data{file.data(), file.size()};
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (decoder == nullptr) return reference;
  WebPAnimInfo info;
  if (WebPAnimDecoderGetInfo(decoder, &info) != 0) {
    reference.width = info.canvas_width;
    reference.height = info.canvas_height;
    reference.loopCount = info.loop_count;
    int previous = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder) != 0) {
      uint8_t* pixels = nullptr;
      int timestamp = 0;
      if (WebPAnimDecoderGetNext(decoder, &pixels, &timestamp) == 0) break;
      reference.frames.push_back(
          {Rgba(pixels, pixels + size_t{info.canvas_width} * info.canvas_height * 4),
           static_cast<uint32_t>(timestamp - previous)});
      previous = timestamp;
    }
  }
  WebPAnimDecoderDelete(decoder);
  return reference;
}

// How two frames differ: the largest difference of any channel and the mean over the
// channels of the pixels either shows (pixels transparent on both sides agree whatever
// colour they hold); with `oneLevel`, alpha is compared as GIF holds it, clear below
// half and opaque from there, and colours only where the reference is at least half
// opaque.
struct Difference {
  int largest = 256;
  double mean = 256;
};

Difference FrameDifference(const CxImage& frame, const Rgba& reference, bool oneLevel) {
  const Rgba ours = codecs::RowsFromTop(frame, codecs::PixelLayout::kRgba);
  Difference difference;
  if (ours.size() != reference.size() || ours.empty()) return difference;
  difference.largest = 0;
  double sum = 0;
  size_t counted = 0;
  for (size_t i = 0; i < ours.size(); i += 4) {
    const int expectedAlpha = oneLevel ? (reference[i + 3] < 128 ? 0 : 255) : reference[i + 3];
    difference.largest = std::max(difference.largest, std::abs(ours[i + 3] - expectedAlpha));
    if (ours[i + 3] == 0 && expectedAlpha == 0) continue;
    for (size_t c = 0; c < 3; ++c) {
      const int channel = std::abs(ours[i + c] - reference[i + c]);
      difference.largest = std::max(difference.largest, channel);
      sum += channel;
      ++counted;
    }
  }
  difference.mean = counted == 0 ? 0 : sum / static_cast<double>(counted);
  return difference;
}

struct WebpFile {
  const char* name;
  size_t frames;   // as the file's own project's tests count them
  uint64_t hash;   // of every frame's pixels, alike in every build (the Windows one under Wine too)
  int gifLargest;  // bounds of the quantizer's difference into GIF
  double gifMean;
};

void PrintTo(const WebpFile& file, std::ostream* out) { *out << file.name; }

class AnimatedWebpFiles : public ::testing::TestWithParam<WebpFile> {
 protected:
  void SetUp() override {
    file_ = codectest::ReadBytes(codectest::DataFile(std::wstring(L"webp-animations/") +
                                                     platform::FromUtf8(GetParam().name)));
    reference_ = DecodedByLibwebp(file_);
    ASSERT_EQ(reference_.frames.size(), GetParam().frames);
  }

  // Frames, delays and loop count as libwebp gives them, every frame within the bounds.
  void ExpectFrames(const CxImage& picture, int largest, double mean, bool oneLevel, const std::string& what) {
    ASSERT_EQ(picture.GetFrameCount(), reference_.frames.size()) << what;
    EXPECT_EQ(picture.GetLoopCount(), reference_.loopCount) << what;
    for (uint32_t i = 0; i < picture.GetFrameCount(); ++i) {
      const CxImage& frame = picture.GetFrame(i);
      ASSERT_EQ(frame.GetWidth(), reference_.width) << what;
      ASSERT_EQ(frame.GetHeight(), reference_.height) << what;
      EXPECT_EQ(frame.GetFrameDelay(), reference_.frames[i].delay) << what << ", frame " << i;
      const Difference difference = FrameDifference(frame, reference_.frames[i].pixels, oneLevel);
      EXPECT_LE(difference.largest, largest) << what << ", frame " << i;
      EXPECT_LE(difference.mean, mean) << what << ", frame " << i;
    }
  }

  codecs::OutputBytes file_;
  Reference reference_;
};

TEST_P(AnimatedWebpFiles, ReadAsLibwebpComposesThemAndKeepThemIntoApngAndGif) {
  CxImage picture;
  ASSERT_TRUE(picture.Decode(file_)) << picture.GetLastError();
  ExpectFrames(picture, 0, 0, false, "read");
  uint64_t hash = codectest::kFnvStart;
  for (uint32_t i = 0; i < picture.GetFrameCount(); ++i) {
    const Rgba pixels = codecs::RowsFromTop(picture.GetFrame(i), codecs::PixelLayout::kRgba);
    hash = codectest::Fnv1a(pixels.data(), pixels.size(), hash);
  }
  EXPECT_EQ(hash, GetParam().hash);
  const CxImage apng = codectest::Decode(codecs::DecodePng, codectest::Encode(codecs::EncodePng, picture));
  ExpectFrames(apng, 0, 0, false, "into APNG");
  const CxImage gif = codectest::Decode(codecs::DecodeGif, codectest::Encode(codecs::EncodeGif, picture));
  ExpectFrames(gif, GetParam().gifLargest, GetParam().gifMean, true, "into GIF");
}

const WebpFile kFiles[] = {
    // 300 x 300, 5 lossy frames with alpha, each placed and blended, disposed of to the
    // background; 3 plays. Its few colours go into GIF as they are.
    {"t3.webp", 5, 0x5b9d2646b00e4facull, 0, 0},
    // 245 x 245, 42 lossy frames with alpha, 0, 60 and 70 ms, for ever. Into GIF each
    // frame's colours move by 15 at most, 0.1 on average.
    {"iss634.webp", 42, 0xbf104d9f3528e2b5ull, 20, 0.25},
};

INSTANTIATE_TEST_SUITE_P(Files, AnimatedWebpFiles, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<WebpFile>& info) {
                           std::string name = info.param.name;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace

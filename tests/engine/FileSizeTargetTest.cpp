// The file-size search against encoders whose sizes follow a known law, so that every
// answer can be checked: the highest quality that fits, the largest size that fits, and
// how many encodes it took to get there.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/FileSizeTarget.h"

namespace {

// Bytes as lossy encoders make them: a fixed part (headers, metadata) and a part per
// pixel that grows exponentially with the quality, as JPEG's does over most of its range.
struct ModelEncoder {
  uint64_t fixedBytes = 600;
  double bytesPerPixelAt50 = 0.1;  // 3000 x 2000: 197 KB at 30, 5.5 MB at 90
  bool fails = false;
  mutable int calls = 0;

  uint64_t SizeOf(const SizeTrial& trial) const {
    const double perPixel = trial.quality == 0 ? 1.5 : bytesPerPixelAt50 * std::exp((trial.quality - 50) / 18.0);
    return fixedBytes + static_cast<uint64_t>(perPixel * trial.width * trial.height);
  }

  TrialEncoder Encoder() const {
    return [this](const SizeTrial& trial) -> std::optional<std::vector<uint8_t>> {
      ++calls;
      if (fails) return std::nullopt;
      return std::vector<uint8_t>(SizeOf(trial), 0);
    };
  }
};

FileSizeLimits Photo(uint64_t maxBytes, int32_t highest = 90, int32_t lowest = 30) {
  return FileSizeLimits{maxBytes, highest, lowest, 3000, 2000, 16};
}

TEST(FileSizeTarget, LossyFilesLandJustUnderTheLimitAtTheHighestQuality) {
  const ModelEncoder model;
  const struct {
    uint64_t maxBytes;
    int32_t highest;
    bool shrinks;
  } cases[] = {
      {300 * 1024, 90, false}, {1024 * 1024, 90, false}, {300 * 1024, 60, false},
      {8000 * 1024, 90, false},  // fits at the user's quality: one encode
      {150 * 1024, 90, true},    {60 * 1024, 90, true},   {8 * 1024, 75, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxBytes) + " at quality " + std::to_string(c.highest));
    model.calls = 0;
    const FittedFile file = FitFileSize(Photo(c.maxBytes, c.highest), model.Encoder());
    ASSERT_TRUE(file.fits);
    EXPECT_EQ(file.encodes, model.calls);
    EXPECT_EQ(file.bytes.size(), model.SizeOf(file.chosen));
    EXPECT_LE(file.bytes.size(), c.maxBytes);
    EXPECT_EQ(file.shrunk, c.shrinks);
    EXPECT_LE(file.chosen.quality, c.highest);
    if (model.SizeOf({c.highest, 3000, 2000}) <= c.maxBytes) {
      EXPECT_EQ(file.encodes, 1);
      EXPECT_EQ(file.chosen.quality, c.highest);
      continue;
    }
    // Close to the limit: no quality step higher (or a pixel larger) would still fit
    // with much room, and it took few encodes.
    EXPECT_GE(file.bytes.size(), 0.9 * c.maxBytes);
    EXPECT_LE(file.encodes, 6);
    if (c.shrinks) {
      EXPECT_EQ(file.chosen.quality, 30);
      EXPECT_NEAR(static_cast<double>(file.chosen.width) / file.chosen.height, 1.5, 0.01);  // the shape kept
    } else {
      EXPECT_EQ(file.chosen.width, 3000u);
      EXPECT_GT(model.SizeOf({file.chosen.quality + 2, 3000, 2000}), c.maxBytes);
    }
  }
}

TEST(FileSizeTarget, FormatsWithoutQualityShrink) {
  const ModelEncoder model;
  const FittedFile file = FitFileSize(Photo(1024 * 1024, 0, 0), model.Encoder());
  ASSERT_TRUE(file.fits);
  EXPECT_TRUE(file.shrunk);
  EXPECT_EQ(file.chosen.quality, 0);
  EXPECT_GE(file.bytes.size(), 0.9 * 1024 * 1024);
  EXPECT_LE(file.bytes.size(), 1024u * 1024);
  EXPECT_LE(file.encodes, 5);
}

TEST(FileSizeTarget, ALimitNothingMeetsAndAFailingEncoderDoNotFit) {
  const ModelEncoder headers{.fixedBytes = 2000};
  const FittedFile tiny = FitFileSize(Photo(1024), headers.Encoder());
  EXPECT_FALSE(tiny.fits);
  EXPECT_TRUE(tiny.bytes.empty());
  EXPECT_LE(tiny.encodes, 8);
  EXPECT_FALSE(tiny.encoderFailed);

  const ModelEncoder broken{.fails = true};
  const FittedFile failed = FitFileSize(Photo(300 * 1024), broken.Encoder());
  EXPECT_FALSE(failed.fits);
  EXPECT_TRUE(failed.encoderFailed);
  EXPECT_EQ(failed.encodes, 1);
}

// A picture smaller than the smallest side is never made larger by the search.
TEST(FileSizeTarget, SmallPicturesAreTriedAtTheirOwnSizeAtMost) {
  const ModelEncoder headers{.fixedBytes = 2000};
  const FittedFile file = FitFileSize(FileSizeLimits{1024, 90, 30, 10, 5, 16}, headers.Encoder());
  EXPECT_FALSE(file.fits);
  EXPECT_LE(file.encodes, 3);
}

}  // namespace

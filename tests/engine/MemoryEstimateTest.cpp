// What a file is expected to need is judged from the picture its header states, before
// the file is decoded.
#include "engine/MemoryEstimate.h"

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "TempFolder.h"
#include "imaging/ImageTypes.h"

namespace {

constexpr int32_t kBmpListPosition = 1;

// A flat JPEG 2000 file takes a few hundred bytes at any size, and OpenJPEG holds every
// component as 32-bit samples while it decodes: its estimate follows the stated picture
// and those samples, not the file's length. The same picture as PNG needs the picture.
TEST(MemoryEstimate, FollowsThePictureTheHeaderStates) {
  TempFolder temp;
  constexpr uint64_t kSide = 2000;
  CxImage flat;
  ASSERT_TRUE(flat.Create(kSide, kSide, 24, kImageBmp));
  WritePicture(temp / L"flat.jp2", flat, kImageJp2);
  WritePicture(temp / L"flat.png", flat, kImagePng);
  ConversionOptions options;
  options.format = kBmpListPosition;
  const uint64_t pixels = kSide * kSide;
  const uint64_t jp2 = EstimateConversionMemory(options, temp / L"flat.jp2");
  const uint64_t png = EstimateConversionMemory(options, temp / L"flat.png");
  EXPECT_GE(jp2, pixels * 20);
  EXPECT_GE(png, pixels * 4);
  EXPECT_LT(png, pixels * 20);
  EXPECT_EQ(EstimateConversionMemory(options, temp / L"missing.png"), 0u);
}

}  // namespace

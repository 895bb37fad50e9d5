/*
 * Pins down two lookup tables that are addressed by list position, and the arithmetic behind the
 * resize strategies. The resizer table is first checked for its order, names and the boxes each
 * strategy reads. The size test then uses ResizeType values as positions in that same table, so
 * reordering it breaks both tests. Positions outside either table must give a null pointer.
 */
#include "engine/Resizers.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/ColourDepthTable.h"

namespace {

TEST(ResizerTable, ListsTheStrategiesWithTheBoxesTheyRead) {
  struct Row {
    const wchar_t* name;
    bool usesWidth, usesHeight, usesPercentage;
  };
  const Row rows[] = {
      {L"No Resize", false, false, false},  {L"In Percentage Wise", false, false, true},
      {L"Exact Size", true, true, false},   {L"Fixed Width", true, false, false},
      {L"Fixed Height", false, true, false}, {L"Best Fit", true, true, false},
      {L"Fill", true, true, false},
  };
  const ResizerTable table;
  // Stops the test on a different count, since the loop below would otherwise read past the end of
  // rows.
  ASSERT_EQ(table.Count(), 7);
  for (int32_t i = 0; i < table.Count(); ++i) {
    const Resizer* resizer = table.At(i);
    ASSERT_NE(resizer, nullptr);
    EXPECT_EQ(resizer->Name(), rows[i].name);
    EXPECT_EQ(resizer->UsesWidth(), rows[i].usesWidth) << i;
    EXPECT_EQ(resizer->UsesHeight(), rows[i].usesHeight) << i;
    EXPECT_EQ(resizer->UsesPercentage(), rows[i].usesPercentage) << i;
    // Fill is the one strategy whose size may exceed its box, as with 1800 x 1200 for a box of
    // 1200, and so the one that needs cutting afterwards.
    EXPECT_EQ(resizer->CropsToBox(), i == kResizeFill) << i;
  }
  EXPECT_EQ(table.At(-1), nullptr);
  EXPECT_EQ(table.At(7), nullptr);
}

// Sizes come from dividing by a ratio of picture to box and dropping the fraction. Best fit takes
// the larger ratio: 1200 x 800 into 640 x 640 gives 1.875 and 1.25, so the height is 800 / 1.875 =
// 426. Fill takes the smaller: 3000 x 2000 over 1200 x 1200 gives 2.5 and 1.67, so the width is
// 1800. For fixed sizes and best fit, a box side of 0 behaves as ratio 1, which is why {0, 600} on
// 400 x 300 yields {0, 300}.
TEST(Resizers, ComputeTheTargetSizeToTheLastPixel) {
  struct Case {
    ResizeType type;
    ResizeBoxes boxes;  // width, height, percentage
    int32_t pictureWidth, pictureHeight;
    TargetSize target;
  };
  // 640 pixels at this percentage is far beyond 32 bits, so the result must stop at the limit
  // instead of wrapping round.
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const Case cases[] = {
      {kResizeNone, {10, 20, 30}, 640, 480, {640, 480}},
      {kResizePercentage, {0, 0, 50}, 640, 480, {320, 240}},
      {kResizePercentage, {0, 0, 75}, 640, 480, {479, 359}},  // 100 / 75 rounds a hair above 4/3
      {kResizePercentage, {0, 0, 0}, 100, 100, {1, 1}},       // 0 acts as 1 %
      {kResizePercentage, {0, 0, -40}, 100, 100, {1, 1}},
      {kResizePercentage, {0, 0, 200}, 100, 50, {200, 100}},
      {kResizePercentage, {0, 0, 10000}, 30000, 20000, {3000000, 2000000}},
      {kResizePercentage, {0, 0, kMax}, 640, 480, {kMax, kMax}},  // stops at the 32-bit limit
      {kResizeExactSize, {800, 600, 0}, 100, 100, {800, 600}},
      {kResizeExactSize, {-5, 0, 0}, 100, 100, {-5, 0}},
      {kResizeFixedWidth, {320, 0, 0}, 640, 480, {320, 240}},
      {kResizeFixedWidth, {300, 0, 0}, 1000, 750, {300, 225}},
      {kResizeFixedWidth, {0, 0, 0}, 640, 480, {0, 480}},
      {kResizeFixedWidth, {-10, 0, 0}, 640, 480, {-10, 480}},
      {kResizeFixedHeight, {0, 100, 0}, 640, 480, {133, 100}},
      {kResizeFixedHeight, {0, 0, 0}, 640, 480, {640, 0}},
      {kResizeBestFit, {640, 640, 0}, 1200, 800, {640, 426}},
      {kResizeBestFit, {255, 255, 0}, 1200, 800, {255, 169}},  // 1200 / 255 rounds a hair above
      {kResizeBestFit, {800, 600, 0}, 100, 50, {800, 400}},    // enlarges
      {kResizeBestFit, {0, 100, 0}, 400, 300, {133, 100}},
      {kResizeBestFit, {0, 600, 0}, 400, 300, {0, 300}},
      {kResizeBestFit, {0, 0, 0}, 400, 300, {0, 300}},
      {kResizeBestFit, {300, 200, 0}, 600, 400, {300, 200}},  // equal ratios: the width's rule
      {kResizeFill, {1200, 1200, 0}, 3000, 2000, {1800, 1200}},
      {kResizeFill, {1200, 1200, 0}, 2000, 3000, {1200, 1800}},
      {kResizeFill, {1920, 1080, 0}, 3000, 2000, {1920, 1280}},
      {kResizeFill, {255, 255, 0}, 800, 1200, {255, 382}},
      {kResizeFill, {300, 200, 0}, 600, 400, {300, 200}},   // the same shape: the box itself
      {kResizeFill, {800, 800, 0}, 100, 50, {1600, 800}},   // enlarges
      {kResizeFill, {0, 100, 0}, 400, 300, {400, 300}},     // a box side of 0 is the picture's
  };
  const ResizerTable table;
  for (const Case& c : cases) {
    const TargetSize target = table.At(c.type)->ComputeSize(c.boxes, c.pictureWidth, c.pictureHeight);
    EXPECT_EQ(target.width, c.target.width) << "type " << c.type << ", picture " << c.pictureWidth << " x "
                                            << c.pictureHeight << ", boxes " << c.boxes.width << " "
                                            << c.boxes.height << " " << c.boxes.percentage;
    EXPECT_EQ(target.height, c.target.height) << "type " << c.type << ", picture " << c.pictureWidth << " x "
                                              << c.pictureHeight;
  }
}

// Position and bit count agree from 1 to 8, then position 9 jumps to 24. Position 0 holds 0 bits,
// which stands for keeping the picture's own depth, so it must not be taken as a real depth.
TEST(ColourDepthTable, MapsListPositionsToBitsPerPixel) {
  const ColourDepthTable table;
  ASSERT_EQ(table.Count(), 10);
  EXPECT_EQ(table.At(0)->text, L"Remain Original");
  EXPECT_EQ(table.At(0)->bitsPerPixel, 0);
  for (int32_t i = 1; i <= 8; ++i) {
    EXPECT_EQ(table.At(i)->text, std::to_wstring(i) + L" bit per pixel");
    EXPECT_EQ(table.At(i)->bitsPerPixel, i);
  }
  EXPECT_EQ(table.At(9)->text, L"24 bit per pixel");
  EXPECT_EQ(table.At(9)->bitsPerPixel, 24);
  EXPECT_EQ(table.At(-1), nullptr);
  EXPECT_EQ(table.At(10), nullptr);
}

}  // namespace

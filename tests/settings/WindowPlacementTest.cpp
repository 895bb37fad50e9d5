/*
 * Checks the default window placement and the form it takes in the registry. The storage tests
 * work under a key of their own from RegistryTest: they write with WriteStoredPlacement or
 * straight through RegistryKey, then call ReadStoredPlacement, so the raw bytes are tested as well
 * as the matching pair of helpers.
 */
#include "settings/WindowPlacement.h"

#include "SettingsTestSupport.h"
#include "platform/WorkArea.h"
#include "settings/RegistryKey.h"

namespace {

using WindowPlacementTest = RegistryTest;

TEST_F(WindowPlacementTest, DefaultIsTheWorkAreaLessOneHundredPixelsOnEachSideScaledWithTheDpi) {
  const platform::ScreenRect area = platform::DesktopWorkArea();
  struct Case {
    WindowPlacementRecord placement;
    int margin;
  };
  for (const Case& c : {Case{DefaultPlacement(), 100}, Case{DefaultPlacement(150), 150}}) {
    EXPECT_EQ(c.placement.length, 44u);
    EXPECT_EQ(c.placement.flags, 0u);
    EXPECT_EQ(c.placement.showCommand, 1u);
    EXPECT_EQ(c.placement.left, area.left + c.margin);
    EXPECT_EQ(c.placement.top, area.top + c.margin);
    EXPECT_EQ(c.placement.right, area.right - c.margin);
    EXPECT_EQ(c.placement.bottom, area.bottom - c.margin);
  }
}

TEST_F(WindowPlacementTest, AStoredPlacementRoundTripsAsFortyFourBytes) {
  WindowPlacementRecord stored;
  stored.showCommand = 2;
  stored.minX = -32000;
  stored.left = -10;
  stored.top = 20;
  stored.right = 710;
  stored.bottom = 620;
  WriteStoredPlacement(subPath, stored);

  std::vector<uint8_t> raw;
  ASSERT_TRUE(RegistryKey(subPath).ReadBinary(kPlacementValueName, 1000, raw));
  ASSERT_EQ(raw.size(), 44u);
  // The low byte of length comes first; showCommand starts at offset 8, after the four-byte fields
  // length and flags.
  EXPECT_EQ(raw[0], 44);
  EXPECT_EQ(raw[8], 2);

  WindowPlacementRecord read;
  ASSERT_TRUE(ReadStoredPlacement(subPath, read));
  EXPECT_EQ(read.ToBytes(), stored.ToBytes());
  EXPECT_TRUE(IsMinimisedShowCommand(read.showCommand));
}

TEST_F(WindowPlacementTest, LongerOrMissingValuesCountAsNotRead) {
  WindowPlacementRecord placement;
  EXPECT_FALSE(ReadStoredPlacement(subPath, placement));
  // Sixty bytes is longer than the 44-byte record, so the read must fail and leave the placement
  // at its defaults.
  ASSERT_TRUE(RegistryKey(subPath).WriteBinary(kPlacementValueName, std::vector<uint8_t>(60, 1)));
  EXPECT_FALSE(ReadStoredPlacement(subPath, placement));
  EXPECT_EQ(placement.ToBytes(), DefaultPlacement().ToBytes());
}

TEST_F(WindowPlacementTest, AShortValueOverwritesTheStartOfTheDefault) {
  // Any type is accepted: the bytes count, as the record is read raw.
  ASSERT_TRUE(RegistryKey(subPath).WriteDword(kPlacementValueName, 44));
  WindowPlacementRecord placement;
  ASSERT_TRUE(ReadStoredPlacement(subPath, placement));
  WindowPlacementRecord expected = DefaultPlacement();
  // The DWORD is four bytes that replace length with the 44 it already holds, so the record still
  // equals the default.
  EXPECT_EQ(placement.ToBytes(), expected.ToBytes());
  // Twelve bytes cover only length, flags and showCommand, so right keeps its default value.
  ASSERT_TRUE(RegistryKey(subPath).WriteBinary(kPlacementValueName, {44, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0}));
  ASSERT_TRUE(ReadStoredPlacement(subPath, placement));
  EXPECT_EQ(placement.showCommand, 3u);
  EXPECT_EQ(placement.right, expected.right);
}

}  // namespace

// The texts of the shape settings, as the command line and the store hold them.
#include <gtest/gtest.h>

#include "engine/OutputShape.h"

namespace {

using Kind = CropChoice::Kind;

// A region is written as width x height + x + y but held as x, y, width, height, so
// "800x600+10+20" is expected as {10, 20, 800, 600}. Empty text is valid and gives a default
// CropChoice.
TEST(OutputShape, CropsAreShapesOrRegionsAndKeepTheirStoredForm) {
  const struct {
    const wchar_t* text;
    bool valid;
    CropChoice crop;
  } cases[] = {
      {L"", true, {}},
      {L"16:9", true, {Kind::Ratio, 16, 9, {}}},
      {L"1:1", true, {Kind::Ratio, 1, 1, {}}},
      {L"800x600+10+20", true, {Kind::Region, 0, 0, {10, 20, 800, 600}}},
      {L"800x600+0+0", true, {Kind::Region, 0, 0, {0, 0, 800, 600}}},
      {L"0:9", false, {}},          {L"16:", false, {}},          {L":9", false, {}},
      {L"16:9:1", false, {}},       {L"800x600", false, {}},      {L"800x600+10", false, {}},
      {L"0x600+1+1", false, {}},    {L"800x600+-1+1", false, {}}, {L"800x600+1+1+1", false, {}},
      {L"a:b", false, {}},          {L"100001:1", false, {}},     {L" 16:9", false, {}},
  };
  for (const auto& c : cases) {
    const std::optional<CropChoice> crop = ParseCrop(c.text);
    ASSERT_EQ(crop.has_value(), c.valid) << testing::PrintToString(std::wstring(c.text));
    // A refused text leaves the optional empty, so it must not reach the dereferences below.
    if (!crop) continue;
    EXPECT_EQ(*crop, c.crop) << testing::PrintToString(std::wstring(c.text));
    // Writing the crop back must give the same text, so a valid row has to be spelled as CropText
    // spells it.
    EXPECT_EQ(CropText(*crop), c.text);
  }
}

TEST(OutputShape, AnchorsByNameAndStoredPosition) {
  EXPECT_EQ(ParseAnchor(L"center"), imaging::Anchor::Centre);
  EXPECT_EQ(ParseAnchor(L"Centre"), imaging::Anchor::Centre);
  EXPECT_EQ(ParseAnchor(L"northeast"), imaging::Anchor::NorthEast);
  EXPECT_EQ(ParseAnchor(L"west"), imaging::Anchor::West);
  EXPECT_EQ(ParseAnchor(L"up"), std::nullopt);
  // Position 8 is still an anchor; 9 and -1 fall back to Centre, whereas ParseAnchor answers an
  // unknown name with nullopt.
  EXPECT_EQ(AnchorFromStore(8), imaging::Anchor::NorthWest);
  EXPECT_EQ(AnchorFromStore(9), imaging::Anchor::Centre);
  EXPECT_EQ(AnchorFromStore(-1), imaging::Anchor::Centre);
}

TEST(OutputShape, CanvasColoursByCodeNameOrNone) {
  // RgbQuad lists blue before green and red: #FF8000 is red 255, green 128, blue 0, hence {0, 128,
  // 255, 0}.
  const CanvasFill orange{false, RgbQuad{0, 128, 255, 0}};
  EXPECT_EQ(ParseCanvasColour(L"#FF8000"), orange);
  EXPECT_EQ(ParseCanvasColour(L"#ff8000"), orange);
  EXPECT_EQ(ParseCanvasColour(L"White"), (CanvasFill{false, RgbQuad{255, 255, 255, 0}}));
  EXPECT_EQ(ParseCanvasColour(L"none"), (CanvasFill{true, {}}));
  // "none" parses successfully, yet the fill it gives has no colour. The two kinds of empty result
  // must stay distinct.
  EXPECT_EQ(ParseCanvasColour(L"none")->Colour(), std::nullopt);
  EXPECT_EQ(orange.Colour(), (RgbQuad{0, 128, 255, 0}));
  for (const wchar_t* bad : {L"", L"#FFF", L"#GG0000", L"FF8000", L"#FF80001", L"transparent-ish"}) {
    EXPECT_FALSE(ParseCanvasColour(bad).has_value()) << testing::PrintToString(std::wstring(bad));
  }
  EXPECT_EQ(CanvasColourText(orange), L"#FF8000");
  EXPECT_EQ(CanvasColourText(CanvasFill{true, {}}), L"none");
}

// Units step by 1024 and a bare number means kilobytes: 1.5M is 1.5 * 1024 = 1536. 4G gives
// 4194304 and is accepted, while 5G is refused although its 5242880 would fit in uint32_t.
TEST(OutputShape, FileSizesInKilobytes) {
  const struct {
    const wchar_t* text;
    std::optional<uint32_t> kilobytes;
  } cases[] = {
      {L"300K", 300},  {L"300k", 300},  {L"300", 300},        {L"2M", 2048},     {L"1.5M", 1536},
      {L"1G", 1048576}, {L"4G", 4194304}, {L"0", std::nullopt}, {L"0K", std::nullopt},
      {L"0.4K", std::nullopt}, {L"5G", std::nullopt}, {L"", std::nullopt}, {L"K", std::nullopt},
      {L"12KB", std::nullopt}, {L"-3K", std::nullopt}, {L"1.M", std::nullopt}, {L"3 K", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseFileSize(c.text), c.kilobytes) << testing::PrintToString(std::wstring(c.text));
}

}  // namespace

/*
 * Pins down the rows of FormatTable by list position, because other code, such as a run's stored
 * format setting, picks a format by that number. One test fixes the order and the type codes, one
 * samples extensions and filters, and one checks how a row turns the loaded type into the type to
 * write.
 */
#include "engine/FormatTable.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatTable, ListsTheEighteenFormatsInListOrder) {
  const FormatTable table;
  ASSERT_EQ(table.Count(), 18);
  // Position and type code agree only up to 8: position 9, JPC, has code 12, while code 9 belongs
  // to WBMP at position 12. The two numbers can't be swapped for each other.
  const uint32_t typeCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 9, 11, 10, 16, 18, 19};
  const wchar_t* descriptions[] = {
      L"Remain original format", L"BMP files",  L"GIF files",  L"JPG files", L"PNG files",     L"ICO CUR files",
      L"TIF files",              L"TGA files",  L"PCX files",  L"JPC files", L"PGX files",     L"PNM files",
      L"WBMP files",             L"JP2 files",  L"WMF EMF files",          L"WebP files",    L"AVIF files",
      L"JPEG XL files",
  };
  for (int32_t i = 0; i < table.Count(); ++i) {
    EXPECT_EQ(static_cast<uint32_t>(table.At(i)->typeCode), typeCodes[i]) << i;
    EXPECT_EQ(table.At(i)->description, descriptions[i]) << i;
  }
  EXPECT_EQ(table.At(-1), nullptr);
  EXPECT_EQ(table.At(18), nullptr);
}

TEST(FormatTable, EntriesCarryExtensionsAndFilters) {
  struct Row {
    int32_t index;
    const wchar_t *extension, *filter, *resultExtension;
  };
  const Row rows[] = {
      {0, L"", L"", L""},
      {3, L".jpg", L"*.jpg;*.jpeg", L"jpg"},
      {9, L".j2c", L"*.j2c;*.jpc", L"j2c"},
      {11, L".pnm", L"*.pnm;*.pgm;*.ppm", L"pnm"},
      {12, L".wbmp", L"*.wbmp", L"wbmp"},
      {13, L".jp2", L"*.j2k;*.jp2", L"jp2"},
      {14, L".wmf", L"*.wmf,*.emf", L"wmf"},
      {15, L".webp", L"*.webp", L"webp"},
      {16, L".avif", L"*.avif", L"avif"},
      {17, L".jxl", L"*.jxl", L"jxl"},
  };
  const FormatTable table;
  for (const Row& row : rows) {
    const FormatEntry* entry = table.At(row.index);
    EXPECT_EQ(entry->extension, row.extension) << row.index;
    EXPECT_EQ(entry->filter, row.filter) << row.index;
    EXPECT_EQ(entry->ResultExtension(), row.resultExtension) << row.index;
  }
}

TEST(FormatTable, RemainOriginalKeepsTheLoadedType) {
  const FormatTable table;
  // Row 0 hands back the type it is given; the other rows tried here ignore it, so a GIF sent
  // through row 13 becomes JP2.
  EXPECT_EQ(table.At(0)->OutputType(kImageGif), kImageGif);
  EXPECT_EQ(table.At(0)->OutputType(kImageJpg), kImageJpg);
  EXPECT_EQ(table.At(13)->OutputType(kImageGif), kImageJp2);  // "JP2 files"
  EXPECT_EQ(table.At(9)->OutputType(kImageGif), kImageJpc);   // "JPC files"
}

}  // namespace

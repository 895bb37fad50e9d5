/*
 * Exercises the picture class on small pictures built in memory: layout of the block, refused
 * sizes, handing pixels over, index packing, nearest palette colours and alpha. Each test makes
 * its own images, so no state passes between them. Create has to succeed before pixels or palette
 * entries mean anything, which is why it is asserted while later checks only expect. Several tests
 * read the raw bytes behind GetDIB and GetBits, so they pin the memory layout as well as the
 * accessors.
 */
#include "imaging/picture/CxImage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Copies the bytes out, so the offset needs no alignment. The image must hold a block, since
// GetDIB gives null after a refused Create.
uint32_t HeaderField(const CxImage& image, uint32_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, image.GetDIB() + offset, 4);  // little-endian hosts only (x86 builds)
  return value;
}

TEST(CxImageCreate, RoundsBitCountAndLaysOutTheBlock) {
  struct Case {
    uint32_t requested, bits, colours, rowBytes;
  };
  // Bit counts go up to the next of 1, 4, 8 and 24, and anything above 24 becomes 24. Rows are
  // padded to four bytes: 5 pixels of 4 bits need 20 bits, so 3 bytes, stored as 4; at 24 bits, 15
  // bytes become 16.
  const Case cases[] = {{0, 1, 2, 4}, {1, 1, 2, 4}, {2, 4, 16, 4}, {4, 4, 16, 4}, {5, 8, 256, 8},
                        {8, 8, 256, 8}, {16, 24, 0, 16}, {32, 24, 0, 16}};
  for (const Case& c : cases) {
    CxImage image;
    ASSERT_TRUE(image.Create(5, 3, c.requested, kImagePng)) << c.requested;
    EXPECT_EQ(image.GetBpp(), c.bits);
    EXPECT_EQ(image.GetNumColors(), c.colours);
    EXPECT_EQ(image.GetEffWidth(), c.rowBytes);
    EXPECT_EQ(image.GetType(), kImagePng);
    // Header, palette and rows lie in one block without gaps: at 8 bits 40 + 1024 + 24 = 1088
    // bytes.
    EXPECT_EQ(image.GetSize(), 40 + c.colours * 4 + c.rowBytes * 3);
    EXPECT_EQ(image.GetBits(0), image.GetDIB() + 40 + c.colours * 4);
  }
}

TEST(CxImageCreate, WritesTheBitmapHeader) {
  CxImage image;
  ASSERT_TRUE(image.Create(7, 2, 8));
  image.SetClrImportant(32);
  image.SetXDPI(300);
  const uint8_t* dib = image.GetDIB();
  EXPECT_EQ(HeaderField(image, 0), 40u);
  EXPECT_EQ(HeaderField(image, 4), 7u);
  EXPECT_EQ(HeaderField(image, 8), 2u);
  // Planes and bit count are two-byte fields, so they are put together here instead of being read
  // four bytes at a time.
  EXPECT_EQ(dib[12] | dib[13] << 8, 1);
  EXPECT_EQ(dib[14] | dib[15] << 8, 8);
  EXPECT_EQ(HeaderField(image, 16), 0u);
  // Size of the rows with padding: 7 pixels take 8 bytes, times 2 rows.
  EXPECT_EQ(HeaderField(image, 20), 16u);
  EXPECT_EQ(HeaderField(image, 24), 11811u);  // 300 dpi
  // Resolutions are stored as pixels per metre, rounded to the nearest: 96 / 0.0254 = 3779.5 gives
  // 3780. The vertical one was not set above, so this is also the default.
  EXPECT_EQ(HeaderField(image, 28), 3780u);   // 96 dpi
  EXPECT_EQ(HeaderField(image, 32), 256u);
  EXPECT_EQ(HeaderField(image, 36), 32u);
}

TEST(CxImageCreate, RefusesEmptyAndUnholdableSizes) {
  struct Case {
    uint32_t width, height, bits;
    ImageError error;
  };
  const ImageError kZero = ImageError::BadSize;
  const ImageError kMemory = ImageError::OutOfMemory;
  // The large sizes need more bytes than 32 bits can count: 100000 x 100000 at 24 bits is
  // 30,000,000,000. The size has to be worked out in wider arithmetic, or a wrapped product could
  // pass for a small block.
  const Case cases[] = {{0, 10, 24, kZero},
                        {10, 0, 8, kZero},
                        {100000, 100000, 24, kMemory},
                        {0xFFFFFFFF, 0xFFFFFFFF, 24, kMemory},
                        {0xFFFFFFFF, 1, 24, kMemory},
                        {1, 0xFFFFFFFF, 32, kMemory}};
  for (const Case& c : cases) {
    CxImage image;
    // Starts from a good picture, to show that a refused Create also drops the former pixels
    // instead of leaving them in place.
    ASSERT_TRUE(image.Create(2, 2, 24));
    EXPECT_FALSE(image.Create(c.width, c.height, c.bits)) << c.width << " x " << c.height;
    EXPECT_EQ(image.GetLastErrorCode(), c.error);
    EXPECT_NE(image.GetLastError()[0], '\0');
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.GetDIB(), nullptr);
  }
}

// Rows left to the caller still come with a zero palette and zero padding, whatever the
// heap held before: the padding reaches files. The heap is first handed a block of ones
// of the same size, which it is likely to give back.
TEST(CxImageCreate, RowsLeftToTheCallerHaveZeroPaddingAndPalette) {
  for (const uint32_t bpp : {1u, 4u, 8u, 24u}) {
    SCOPED_TRACE(bpp);
    {
      // The inner scope ends before the next Create, so that the block of ones is back on the heap
      // by then.
      CxImage dirty;
      ASSERT_TRUE(dirty.Create(37, 5, bpp));
      std::memset(dirty.GetBits(0), 0xFF, size_t{dirty.GetEffWidth()} * 5);
    }
    CxImage image;
    ASSERT_TRUE(image.Create(37, 5, bpp, kImageNone, CxImage::Rows::kFilledByCaller));
    for (uint32_t i = 0; i < image.GetNumColors(); ++i) EXPECT_EQ(image.GetPaletteColor(static_cast<uint8_t>(i)).red, 0);
    // Whole bytes filled by pixels: at 1 bit 37 / 8 = 4, so bytes 4 to 7 of the 8-byte row must be
    // zero although byte 4 also holds the last five pixels.
    const uint32_t usedBytes = 37 * bpp / 8;  // the byte holding a last partial pixel is zeroed too
    for (uint32_t y = 0; y < 5; ++y) {
      for (uint32_t x = usedBytes; x < image.GetEffWidth(); ++x) EXPECT_EQ(image.GetBits(y)[x], 0) << y << " " << x;
    }
  }
}

TEST(CxImageTransfer, TakesPixelsAndKeepsOwnFields) {
  // The fields are set while the target has no pixels yet; they must outlast the arrival of a
  // block made with other values.
  CxImage target(kImageJpg);
  target.SetXDPI(72);
  target.SetTransIndex(3);
  CxImage source;
  ASSERT_TRUE(source.Create(4, 4, 8, kImageGif));
  source.SetPixelIndex(1, 2, 9);
  ASSERT_TRUE(source.AlphaCreate());
  target.Transfer(source);
  EXPECT_FALSE(source.IsValid());
  EXPECT_FALSE(source.AlphaIsValid());
  EXPECT_EQ(target.GetWidth(), 4u);
  EXPECT_EQ(target.GetBpp(), 8);
  EXPECT_EQ(target.GetType(), kImageJpg);
  EXPECT_EQ(target.GetTransIndex(), 3);
  EXPECT_EQ(target.GetPixelIndex(1, 2), 9);
  EXPECT_TRUE(target.AlphaIsValid());
  EXPECT_EQ(HeaderField(target, 24), 2835u);  // 72 dpi written into the taken block
}

TEST(CxImagePixels, PacksIndicesFromTheHighBit) {
  CxImage oneBit;
  ASSERT_TRUE(oneBit.Create(10, 1, 1));
  oneBit.SetPixelIndex(0, 0, 1);
  oneBit.SetPixelIndex(9, 0, 1);
  // Pixel 0 is the top bit of its byte. Pixel 9 is the second bit of byte 1, hence 0x80 >> 1 =
  // 0x40.
  EXPECT_EQ(oneBit.GetBits(0)[0], 0x80);
  EXPECT_EQ(oneBit.GetBits(0)[1], 0x40);
  EXPECT_EQ(oneBit.GetPixelIndex(9, 0), 1);

  CxImage fourBit;
  ASSERT_TRUE(fourBit.Create(3, 1, 4));
  fourBit.SetPixelIndex(0, 0, 0xA);
  fourBit.SetPixelIndex(1, 0, 0x5);
  fourBit.SetPixelIndex(2, 0, 0xF);
  // The even pixel takes the high half of the byte and the odd one the low half, and writing one
  // must leave the other alone.
  EXPECT_EQ(fourBit.GetBits(0)[0], 0xA5);
  EXPECT_EQ(fourBit.GetBits(0)[1], 0xF0);
  EXPECT_EQ(fourBit.GetPixelIndex(1, 0), 0x5);
}

TEST(CxImagePixels, OutsideReadsAndWrites) {
  CxImage image;
  ASSERT_TRUE(image.Create(2, 2, 8));
  image.SetPixelIndex(0, 0, 7);
  // Rows are 4 bytes here, so an unchecked write to column 5 would land in column 1 of row 1.
  image.SetPixelIndex(5, 0, 1);  // ignored
  EXPECT_EQ(image.GetPixelIndex(-1, 0), 7);  // first byte of the rows
  // Once a transparent index is set, a read outside gives that index instead of the first byte, so
  // this call has to stand between the two reads.
  image.SetTransIndex(4);
  EXPECT_EQ(image.GetPixelIndex(0, 2), 4);
}

TEST(CxImagePixels, TrueColourWithAlpha) {
  CxImage image;
  ASSERT_TRUE(image.Create(2, 2, 24));
  image.SetPixelColor(1, 1, RgbQuad{10, 20, 30, 40}, true);  // no alpha plane: reserved dropped
  EXPECT_EQ(image.GetPixelColor(1, 1), (RgbQuad{10, 20, 30, 0}));
  ASSERT_TRUE(image.AlphaCreate());
  EXPECT_EQ(*image.AlphaGetPointer(0, 0), 255);
  image.SetPixelColor(1, 1, RgbQuad{10, 20, 30, 40}, true);
  EXPECT_EQ(image.GetPixelColor(1, 1), (RgbQuad{10, 20, 30, 40}));
  // Pixel 1 starts at byte 3, and blue is stored first.
  EXPECT_EQ(image.GetBits(1)[3], 10);
  EXPECT_EQ(image.AlphaGetPointer(2, 0), nullptr);
}

TEST(CxImageNearest, TiesGoToTheLowestIndexAndImportantLimitsTheSearch) {
  CxImage image;
  ASSERT_TRUE(image.Create(1, 1, 8));
  image.SetPaletteColor(0, RgbQuad{0, 0, 0, 0});
  image.SetPaletteColor(1, RgbQuad{20, 0, 0, 0});
  image.SetPaletteColor(2, RgbQuad{20, 0, 0, 0});
  image.SetPaletteColor(3, RgbQuad{10, 0, 0, 0});
  image.SetPaletteColor(4, RgbQuad{200, 200, 200, 0});
  // Distance is the sum of squared channel differences: (20 - 15)² and (10 - 15)² are both 25,
  // while entry 0 is at 225.
  EXPECT_EQ(image.GetNearestIndex(RgbQuad{15, 0, 0, 0}), 1);  // 1, 2 and 3 tie at 25
  EXPECT_EQ(image.GetNearestIndex(RgbQuad{10, 0, 0, 0}), 3);  // an exact entry beats earlier ties
  EXPECT_EQ(image.GetNearestIndex(RgbQuad{20, 0, 0, 9}), 1);  // reserved bytes do not count
  EXPECT_EQ(image.GetNearestIndex(RgbQuad{255, 255, 255, 0}), 4);
  // Limits the search to entries 0 to 3. The same white was just answered with 4, so the
  // remembered answer must be dropped here too.
  image.SetClrImportant(4);
  EXPECT_EQ(image.GetNearestIndex(RgbQuad{255, 255, 255, 0}), 1);
  // Entries past colours used never take part, even after an unset palette (all black).
  EXPECT_EQ(image.GetNearestIndex(RgbQuad{1, 1, 1, 0}), 0);
}

// GetNearestIndex may remember its last answer, so the same grey is asked again after each way of
// changing the palette: one entry, the whole palette, and the pointer from GetPalette.
TEST(CxImageNearest, PaletteChangesForgetTheRememberedColour) {
  CxImage image;
  ASSERT_TRUE(image.Create(1, 1, 1));
  image.SetPaletteColor(0, RgbQuad{0, 0, 0, 0});
  image.SetPaletteColor(1, RgbQuad{255, 255, 255, 0});
  const RgbQuad grey{100, 100, 100, 0};
  // Black is at 3 x 100² = 30000 and white at 3 x 155² = 72075.
  EXPECT_EQ(image.GetNearestIndex(grey), 0);
  image.SetPaletteColor(1, RgbQuad{100, 100, 100, 0});
  EXPECT_EQ(image.GetNearestIndex(grey), 1);
  const RgbQuad swapped[] = {{100, 100, 100, 0}, {0, 0, 0, 0}};
  image.SetPalette(swapped, 2);
  EXPECT_EQ(image.GetNearestIndex(grey), 0);
  image.GetPalette()[0] = RgbQuad{0, 0, 0, 0};
  EXPECT_EQ(image.GetNearestIndex(grey), 0);  // tie between two blacks: lowest index
  image.SetPixelColor(0, 0, RgbQuad{90, 90, 90, 0});
  EXPECT_EQ(image.GetPixelIndex(0, 0), 0);
}

TEST(CxImagePalette, AlphaPaletteAndGreyRamp) {
  CxImage image;
  ASSERT_TRUE(image.Create(1, 1, 8));
  // A new palette is all black, which is not the ramp.
  EXPECT_FALSE(image.IsGrayScale());
  image.SetGrayPalette();
  EXPECT_TRUE(image.IsGrayScale());
  EXPECT_EQ(image.GetPaletteColor(200), (RgbQuad{200, 200, 200, 0}));
  EXPECT_FALSE(image.AlphaPaletteIsValid());
  // One entry with a reserved byte other than zero makes the palette's alpha valid; using it is a
  // separate switch that stays off until enabled.
  image.SetPaletteColor(17, RgbQuad{17, 17, 17, 1});
  EXPECT_TRUE(image.AlphaPaletteIsValid());
  EXPECT_FALSE(image.AlphaPaletteIsEnabled());
  image.AlphaPaletteEnable(true);
  EXPECT_TRUE(image.AlphaPaletteIsEnabled());

  CxImage trueColour;
  ASSERT_TRUE(trueColour.Create(1, 1, 24));
  EXPECT_FALSE(trueColour.AlphaPaletteIsValid());
  EXPECT_EQ(trueColour.GetPalette(), nullptr);
}

}  // namespace

#include <gtest/gtest.h>

#include "CodecPictures.h"

namespace codec_test {

CxImage PalettePicture(uint32_t width, uint32_t height, uint32_t bits) {
  CxImage image;
  EXPECT_TRUE(image.Create(width, height, bits, kImageBmp));
  const uint32_t colours = image.GetNumColors();
  for (uint32_t i = 0; i < colours; ++i) {
    image.SetPaletteColor(static_cast<uint8_t>(i), RgbQuad{static_cast<uint8_t>(i * 7 + 3),
                                                          static_cast<uint8_t>(255 - i),
                                                          static_cast<uint8_t>(i * 91 % 256), 0});
  }
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) image.SetPixelIndex(x, y, static_cast<uint8_t>((x * 5 + y * 3) % colours));
  }
  return image;
}

CxImage GreyPicture(uint32_t width, uint32_t height) {
  CxImage image;
  EXPECT_TRUE(image.Create(width, height, 8, kImageBmp));
  image.SetGrayPalette();
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) image.SetPixelIndex(x, y, static_cast<uint8_t>(x * 13 + y * 7));
  }
  return image;
}

CxImage TrueColourPicture(uint32_t width, uint32_t height) {
  CxImage image;
  EXPECT_TRUE(image.Create(width, height, 24, kImageBmp));
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      image.SetPixelColor(x, y, RgbQuad{static_cast<uint8_t>(x * 9), static_cast<uint8_t>(y * 17),
                                        static_cast<uint8_t>((x ^ y) * 5), 0});
    }
  }
  return image;
}

::testing::AssertionResult SameColours(const CxImage& expected, const CxImage& actual) {
  if (expected.GetWidth() != actual.GetWidth() || expected.GetHeight() != actual.GetHeight()) {
    return ::testing::AssertionFailure() << "size " << actual.GetWidth() << " x " << actual.GetHeight()
                                         << ", expected " << expected.GetWidth() << " x " << expected.GetHeight();
  }
  for (uint32_t y = 0; y < expected.GetHeight(); ++y) {
    for (uint32_t x = 0; x < expected.GetWidth(); ++x) {
      RgbQuad a = expected.GetPixelColor(x, y);
      RgbQuad b = actual.GetPixelColor(x, y);
      a.reserved = b.reserved = 0;
      if (!(a == b)) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << int(b.red) << "," << int(b.green) << "," << int(b.blue)
               << ", expected " << int(a.red) << "," << int(a.green) << "," << int(a.blue);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SamePaletteAndIndices(const CxImage& expected, const CxImage& actual) {
  if (expected.GetBpp() != actual.GetBpp()) {
    return ::testing::AssertionFailure() << "bits " << actual.GetBpp() << ", expected " << expected.GetBpp();
  }
  for (uint32_t i = 0; i < expected.GetNumColors(); ++i) {
    RgbQuad a = expected.GetPaletteColor(static_cast<uint8_t>(i));
    RgbQuad b = actual.GetPaletteColor(static_cast<uint8_t>(i));
    if (!(a == b)) return ::testing::AssertionFailure() << "palette entry " << i << " differs";
  }
  for (uint32_t y = 0; y < expected.GetHeight(); ++y) {
    for (uint32_t x = 0; x < expected.GetWidth(); ++x) {
      if (expected.GetPixelIndex(x, y) != actual.GetPixelIndex(x, y)) {
        return ::testing::AssertionFailure() << "index at (" << x << ", " << y << ") differs";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

codecs::OutputBytes Encoded(const CxImage& image,
                            bool (*encode)(const CxImage&, codecs::OutputBytes&, std::string&)) {
  codecs::OutputBytes bytes;
  std::string error;
  EXPECT_TRUE(encode(image, bytes, error)) << error;
  return bytes;
}

}  // namespace codec_test

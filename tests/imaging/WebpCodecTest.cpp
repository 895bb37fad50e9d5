// WebP through libwebp: palette pictures written lossless with their exact colours,
// 24-bit ones lossy at the quality, alpha and colour profile kept, sizes refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "imaging/formats/Codecs.h"

namespace {

using codecs::OutputBytes;
using codectest::Decode;
using codectest::Encode;

// RIFF stores its sizes with the lowest byte first: 0x10, 0x01, 0, 0 is 272. Each byte is widened
// to unsigned before the shift, so a high top byte does not run into the sign of an int.
uint32_t Little32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The payload of the first RIFF chunk named `fourcc`.
std::optional<OutputBytes> Chunk(const OutputBytes& file, const char* fourcc) {
  // The chunks start after 12 bytes: "RIFF", the file's size and "WEBP". The condition makes sure
  // that a whole chunk header of 8 bytes can be read.
  for (size_t at = 12; at + 8 <= file.size();) {
    const uint32_t size = Little32(&file[at + 4]);
    // A chunk whose stated size runs past the end of the file does not count as found.
    if (std::equal(fourcc, fourcc + 4, file.begin() + at) && at + 8 + size <= file.size()) {
      return OutputBytes(file.begin() + at + 8, file.begin() + at + 8 + size);
    }
    // Chunks are padded to an even length that the size leaves out: one of 5 bytes at 12 is
    // followed by the next at 26.
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

const std::vector<RgbQuad> kColours = {{0, 0, 0, 0},     {255, 255, 255, 0}, {30, 60, 200, 0}, {200, 10, 90, 0},
                                       {17, 140, 33, 0}, {90, 90, 91, 0},    {1, 2, 3, 0},     {250, 128, 5, 0}};

// `used` must not exceed the colours that `bits` can index, nor the eight in kColours.
struct PaletteCase {
  uint32_t bits;
  uint32_t used;
};

TEST(WebpCodec, PalettePicturesAreLosslessWithTheirExactColours) {
  const PaletteCase cases[] = {{1, 2}, {4, 8}, {8, 8}};
  for (const PaletteCase& c : cases) {
    SCOPED_TRACE(c.bits);
    const CxImage picture = codectest::PalettePicture(29, 17, c.bits, kColours, c.used);
    const OutputBytes bytes = Encode(codecs::EncodeWebp, picture);
    // VP8L is the chunk of WebP's lossless coding, which palette pictures must use for their
    // colours to come back exactly.
    EXPECT_TRUE(Chunk(bytes, "VP8L").has_value());
    const CxImage decoded = Decode(codecs::DecodeWebp, bytes);
    EXPECT_EQ(decoded.GetType(), kImageWebp);
    EXPECT_EQ(codectest::MaxColourDifference(decoded, picture), 0);
    // An opaque picture must not gain an alpha plane on the way.
    EXPECT_FALSE(decoded.AlphaIsValid());
  }
  const CxImage grey = codectest::Grey8(40, 30);
  EXPECT_EQ(codectest::MaxColourDifference(Decode(codecs::DecodeWebp, Encode(codecs::EncodeWebp, grey)), grey), 0);
}

TEST(WebpCodec, TrueColourIsLossyAtTheQuality) {
  CxImage picture = codectest::Gradient24(64, 48);
  const OutputBytes atNinety = Encode(codecs::EncodeWebp, picture);
  // The lossy chunk's name ends in a space, as a chunk name has four characters.
  EXPECT_TRUE(Chunk(atNinety, "VP8 ").has_value());
  EXPECT_FALSE(Chunk(atNinety, "VP8L").has_value());
  const CxImage decoded = Decode(codecs::DecodeWebp, atNinety);
  EXPECT_LE(codectest::MaxColourDifference(decoded, picture), 16);

  // A lower quality gives a smaller file: the quality really is the one handed over.
  EXPECT_LT(codectest::EncodeAtQuality(codecs::EncodeWebp, picture, 20).size(), atNinety.size());
}

// Alpha must come back exactly even where the colours are lossy. The values here reach 32 * 7 + 19
// = 243, so none wraps.
TEST(WebpCodec, AlphaIsKept) {
  CxImage photo = codectest::Gradient24(33, 20);
  ASSERT_TRUE(photo.AlphaCreate());
  for (uint32_t y = 0; y < photo.GetHeight(); ++y) {
    for (uint32_t x = 0; x < photo.GetWidth(); ++x) *photo.AlphaGetPointer(x, y) = static_cast<uint8_t>(x * 7 + y);
  }
  const CxImage decodedPhoto = Decode(codecs::DecodeWebp, Encode(codecs::EncodeWebp, photo));
  ASSERT_TRUE(decodedPhoto.AlphaIsValid());
  EXPECT_EQ(codectest::MaxAlphaDifference(decodedPhoto, photo), 0);

  // A palette picture's transparent index becomes alpha 0 on exactly its pixels.
  CxImage drawing = codectest::PalettePicture(20, 10, 4, kColours, 5);
  // Index 3 is among the five colours of the drawing. The loop below takes the drawing's own
  // indices as the reference for each pixel.
  drawing.SetTransIndex(3);
  const CxImage decodedDrawing = Decode(codecs::DecodeWebp, Encode(codecs::EncodeWebp, drawing));
  ASSERT_TRUE(decodedDrawing.AlphaIsValid());
  EXPECT_EQ(codectest::MaxColourDifference(decodedDrawing, drawing), 0);
  for (uint32_t y = 0; y < drawing.GetHeight(); ++y) {
    for (uint32_t x = 0; x < drawing.GetWidth(); ++x) {
      EXPECT_EQ(*decodedDrawing.AlphaGetPointer(x, y), drawing.GetPixelIndex(x, y) == 3 ? 0 : 255);
    }
  }
}

TEST(WebpCodec, ColourProfileTravelsBothWays) {
  const OutputBytes profile = codectest::ReadBytes(codectest::DataFile(L"display-p3.icc"));
  const CxImage pictures[] = {codectest::Gradient24(16, 16), codectest::Grey8(16, 16)};
  // The loop copies each picture, because setting the profile changes it and the array is const.
  for (CxImage picture : pictures) {
    picture.SetIccProfile(profile);
    const OutputBytes bytes = Encode(codecs::EncodeWebp, picture);
    // Chunk returns an optional, and an empty one is unequal to any profile, so a missing chunk
    // fails here too.
    EXPECT_EQ(Chunk(bytes, "ICCP"), profile);
    EXPECT_EQ(Decode(codecs::DecodeWebp, bytes).GetIccProfile(), profile);
  }
  EXPECT_FALSE(Chunk(Encode(codecs::EncodeWebp, codectest::Gradient24(16, 16)), "ICCP").has_value());
}

TEST(WebpCodec, PicturesLargerThanTheFormatHoldsAreRefused) {
  CxImage wide;
  // One pixel wider than the 16383 that WebP's 14-bit size fields allow, and one row high to keep
  // the picture small.
  ASSERT_TRUE(wide.Create(16384, 1, 8));
  OutputBytes bytes;
  std::string error;
  EXPECT_FALSE(codecs::EncodeWebp(wide, {}, bytes, error));
  EXPECT_EQ(error, "WebP can save only pictures up to 16383 x 16383");
  // The same `error` is passed again, so the second refusal must replace the first one's text.
  EXPECT_FALSE(codecs::EncodeWebp(CxImage(), {}, bytes, error));
  EXPECT_EQ(error, "there is no picture to write");
}

}  // namespace

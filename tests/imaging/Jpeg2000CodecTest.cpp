// JPEG 2000 through OpenJPEG: JP2 files and bare code streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "LittleMemory.h"
#include "imaging/formats/Codecs.h"

namespace {

using codecs::OutputBytes;
using codectest::Decode;
using codectest::Encode;

struct Container {
  const char* name;
  codectest::Encoder encode;
  bool (*decode)(codecs::FileBytes, CxImage&);
  uint32_t type;
};

const Container kContainers[] = {
    {"JP2", codecs::EncodeJp2, codecs::DecodeJp2, kImageJp2},
    {"J2C", codecs::EncodeJpc, codecs::DecodeJpc, kImageJpc},
};

// Sizes down to a single pixel, where fewer resolution levels must be used. In the
// tiniest pictures the headers take most of the allowed size, so coding loses more.
TEST(Jpeg2000Codec, ColourAndGreyPicturesComeBackClose) {
  struct Case {
    CxImage picture;
    int tolerance;
  };
  const Case cases[] = {{codectest::Gradient24(64, 48), 2}, {codectest::Grey8(33, 17), 2},
                        {codectest::Gradient24(3, 2), 8}, {codectest::Grey8(1, 1), 2}};
  for (const Container& container : kContainers) {
    for (const Case& c : cases) {
      const OutputBytes bytes = Encode(container.encode, c.picture);
      const CxImage decoded = Decode(container.decode, bytes);
      const std::string name = std::string(container.name) + " " + std::to_string(c.picture.GetWidth());
      EXPECT_EQ(decoded.GetType(), container.type);
      EXPECT_EQ(decoded.GetBpp(), c.picture.GetBpp()) << name;
      EXPECT_EQ(decoded.IsGrayScale(), c.picture.IsGrayScale()) << name;
      EXPECT_LE(codectest::MaxColourDifference(decoded, c.picture), c.tolerance) << name;
      // Each container is read only by its own reader.
      CxImage other;
      const auto otherDecode = container.decode == codecs::DecodeJp2 ? codecs::DecodeJpc : codecs::DecodeJp2;
      EXPECT_FALSE(otherDecode(bytes, other)) << name;
    }
  }
}

// OpenJPEG holds a few kilobytes for every code-block, however small: cut into the usual
// 64 x 64 blocks, the colour strip two pixels wide took some 384 MB to write; its own
// blocks keep it under 128 MB.
TEST(Jpeg2000Codec, ThinStripsAreWrittenInLittleMemory) {
  const CxImage strips[] = {codectest::Grey8(1000000, 1), codectest::Gradient24(2, 500000)};
  for (const Container& container : kContainers) {
    for (const CxImage& strip : strips) {
      const std::string name = std::string(container.name) + " " + std::to_string(strip.GetWidth());
      const codectest::Outcome outcome = codectest::RunWithLittleMemory(
          [&](std::string& message) {
            codecs::OutputBytes bytes;
            if (!container.encode(strip, {}, bytes, message)) return false;
            CxImage decoded;
            if (!container.decode(bytes, decoded)) {
              message = decoded.GetLastError();
              return false;
            }
            if (decoded.GetWidth() != strip.GetWidth() || decoded.GetHeight() != strip.GetHeight()) {
              message = "read back at another size";
              return false;
            }
            message = "largest difference " + std::to_string(codectest::MaxColourDifference(decoded, strip));
            return codectest::MaxColourDifference(decoded, strip) <= 2;
          },
          128);
      EXPECT_TRUE(outcome.succeeded) << name << ": " << outcome.message;
    }
  }
}

// The rate asks for at most 90 % of the uncompressed size, which noise cannot beat.
TEST(Jpeg2000Codec, RateLimitsTheCodedSize) {
  const CxImage noise = codectest::Noise24(64, 64);
  const size_t raw = 64 * 64 * 3;
  for (const Container& container : kContainers) {
    const OutputBytes bytes = Encode(container.encode, noise);
    EXPECT_LE(bytes.size(), raw * 9 / 10 + 256) << container.name;
    EXPECT_GE(bytes.size(), raw * 7 / 10) << container.name;
  }
}

TEST(Jpeg2000Codec, OnlyTrueColourAndGreyPicturesAreWritten) {
  const std::vector<RgbQuad> blackWhite = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  const std::vector<RgbQuad> identity = {{0, 0, 0, 0}, {1, 1, 1, 0}};
  for (const Container& container : kContainers) {
    OutputBytes bytes;
    std::string error;
    EXPECT_FALSE(container.encode(codectest::PalettePicture(4, 4, 1, blackWhite, 2), {}, bytes, error));
    EXPECT_EQ(error, "JasPer can save only RGB or GrayScale images");
    EXPECT_TRUE(container.encode(codectest::PalettePicture(4, 4, 1, identity, 2), {}, bytes, error)) << error;
  }
}

TEST(Jpeg2000Codec, DamagedFilesFailWithTheLibraryMessage) {
  for (const Container& container : kContainers) {
    const OutputBytes whole = Encode(container.encode, codectest::Noise24(64, 64));
    for (const OutputBytes& bytes : {OutputBytes(whole.begin(), whole.begin() + whole.size() / 3),
                                     OutputBytes(whole.begin(), whole.begin() + 60)}) {
      CxImage image;
      EXPECT_FALSE(container.decode(bytes, image)) << container.name << " " << bytes.size();
      EXPECT_FALSE(image.IsValid());
      EXPECT_STRNE(image.GetLastError(), "");
    }
  }
}

}  // namespace

// What our own readers and writers refuse: pictures a format cannot hold, truncated
// files, and headers that claim absurd sizes (refused before anything is allocated).
#include <gtest/gtest.h>

#include <functional>

#include "CodecPictures.h"
#include "imaging/formats/common/ByteWriter.h"

namespace {

using namespace codec_test;
using codecs::ByteWriter;
using Encoder = bool (*)(const CxImage&, const EncodeExtras&, codecs::OutputBytes&, std::string&);
using Decoder = bool (*)(codecs::FileBytes, CxImage&);

// Folds both outcomes into one string: "written" for success, otherwise the writer's error text.
// That lets a table row expect either with a single comparison.
std::string Refusal(Encoder encode, const CxImage& picture) {
  codecs::OutputBytes bytes;
  std::string error;
  if (encode(picture, {}, bytes, error)) return "written";
  return error;
}

// The messages are compared in full, so rewording one in a writer means changing it here too.
// Accepted rows stand beside refused ones to pin the limit: WBMP takes 255 x 255 but neither 256
// wide nor 256 high.
TEST(OwnCodecLimits, WritersRefusePicturesTheirFormatCannotHold) {
  const CxImage grey = codectest::Grey8(8, 8);
  const CxImage colourPalette = PalettePicture(8, 8, 8);
  const CxImage trueColour = codectest::Noise24(8, 8);
  struct Case {
    const char* what;
    Encoder encode;
    CxImage picture;
    std::string expected;
  };
  const Case cases[] = {
      {"ICO 300 x 200", codecs::EncodeIco, codectest::Noise24(300, 200), "Can't save this image as icon"},
      {"ICO 255 x 255", codecs::EncodeIco, codectest::Noise24(255, 255), "written"},
      {"WBMP 256 wide", codecs::EncodeWbmp, PalettePicture(256, 4, 1), "Can't save this image as WBMP"},
      {"WBMP 256 high", codecs::EncodeWbmp, PalettePicture(4, 256, 1), "Can't save this image as WBMP"},
      {"WBMP 4 bits", codecs::EncodeWbmp, PalettePicture(4, 4, 4), "Can't save this image as WBMP"},
      {"WBMP 255 x 255", codecs::EncodeWbmp, PalettePicture(255, 255, 1), "written"},
      {"TGA 1 bit", codecs::EncodeTga, PalettePicture(4, 4, 1), "Bit depth must be 8 or 24"},
      {"TGA 4 bits", codecs::EncodeTga, PalettePicture(4, 4, 4), "Bit depth must be 8 or 24"},
      {"PGX colour", codecs::EncodePgx, trueColour, "PGX can save only GrayScale images"},
      {"PGX palette", codecs::EncodePgx, colourPalette, "JasPer can save only RGB or GrayScale images"},
      {"PGX grey", codecs::EncodePgx, grey, "written"},
      {"PNM palette", codecs::EncodePnm, colourPalette, "JasPer can save only RGB or GrayScale images"},
      {"RAS palette", codecs::EncodeRas, colourPalette, "JasPer can save only RGB or GrayScale images"},
      {"GIF 70000 wide", codecs::EncodeGif, PalettePicture(70000, 1, 8), "GIF: picture too large for a GIF file"},
      {"BMP empty", codecs::EncodeBmp, CxImage(), "there is no picture to write"},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.encode, c.picture), c.expected) << c.what;
}

// A writer and reader pair with a picture the writer accepts, so that a valid file can be made and
// then cut short.
struct Format {
  const char* name;
  Encoder encode;
  Decoder decode;
  CxImage picture;
};

// GIF and PCX come twice, with a palette picture and a true-colour one, so that both kinds of file
// are cut.
std::vector<Format> Formats() {
  return {
      {"BMP", codecs::EncodeBmp, codecs::DecodeBmp, PalettePicture(40, 30, 4)},
      {"GIF", codecs::EncodeGif, codecs::DecodeGif, PalettePicture(40, 30, 8)},
      {"GIF tiles", codecs::EncodeGif, codecs::DecodeGif, codectest::Noise24(40, 30)},
      {"ICO", codecs::EncodeIco, codecs::DecodeIco, PalettePicture(40, 30, 8)},
      {"TGA", codecs::EncodeTga, codecs::DecodeTga, codectest::Noise24(40, 30)},
      {"PCX", codecs::EncodePcx, codecs::DecodePcx, PalettePicture(40, 30, 8)},
      {"PCX planes", codecs::EncodePcx, codecs::DecodePcx, codectest::Noise24(40, 30)},
      {"WBMP", codecs::EncodeWbmp, codecs::DecodeWbmp, PalettePicture(40, 30, 1)},
      {"PGX", codecs::EncodePgx, codecs::DecodePgx, codectest::Grey8(40, 30)},
      {"PNM", codecs::EncodePnm, codecs::DecodePnm, codectest::Noise24(40, 30)},
      {"RAS", codecs::EncodeRas, codecs::DecodeRas, codectest::Noise24(40, 30)},
  };
}

// Each file is encoded once and then decoded from ever different prefixes. All must fail, leave
// the picture empty and give a reason.
TEST(OwnCodecLimits, TruncatedFilesFailWithAReason) {
  for (const Format& format : Formats()) {
    const codecs::OutputBytes whole = codectest::Encode(format.encode, format.picture);
    // The fixed lengths hit the empty file and the first header bytes; the others fall further in.
    // The last subtraction is unsigned, so each encoded file has to be longer than 20 bytes or the
    // length would wrap round.
    for (const size_t length : {size_t{0}, size_t{1}, size_t{5}, size_t{17}, whole.size() / 3, whole.size() / 2,
                                whole.size() - 20}) {
      SCOPED_TRACE(std::string(format.name) + " cut to " + std::to_string(length) + " of " +
                   std::to_string(whole.size()) + " bytes");
      CxImage decoded;
      ASSERT_FALSE(format.decode(codecs::FileBytes(whole).first(length), decoded));
      EXPECT_FALSE(decoded.IsValid());
      const std::string reason = decoded.GetLastError();
      EXPECT_FALSE(reason.empty());
      // Past the headers the reason names the truncation.
      if (length >= whole.size() / 3) {
        // Shorter cuts may be refused for another reason, such as an unrecognised header, so only
        // cuts from a third of the file on must name the truncation.
        EXPECT_NE(reason.find("truncated"), std::string::npos) << reason;
      }
    }
  }
}

// A header claiming width x height with no pixel data after it.
codecs::OutputBytes ClaimingHeader(const std::string& format, uint32_t width, uint32_t height) {
  codecs::OutputBytes bytes;
  ByteWriter out(bytes);
  // The 40-byte bitmap header shared by BMP and ICO: 4 + 4 + 4 + 2 + 2 bytes of fields and 24
  // zeros. The height is a parameter because ICO states it differently.
  auto bitmapInfo = [&](uint32_t dibHeight) {
    out.U32Le(40);
    out.U32Le(width);
    out.U32Le(dibHeight);
    out.U16Le(1);
    out.U16Le(24);
    out.Fill(0, 24);
  };
  if (format == "BMP") {
    out.Text("BM");
    out.Fill(0, 8);
    // The pixel offset: 14 bytes of file header and 40 of bitmap header.
    out.U32Le(54);
    bitmapInfo(height);
  } else if (format == "ICO") {
    out.U16Le(0);
    out.U16Le(1);
    out.U16Le(1);
    out.Fill(0, 8);
    out.U32Le(40);
    // The image offset: a 6-byte directory header and one 16-byte entry.
    out.U32Le(22);
    // An icon's bitmap height counts the colour rows and the mask rows together, so 16000 is
    // written as 32000.
    bitmapInfo(height * 2);
  } else if (format == "GIF") {
    out.Text("GIF89a");
    // Both the screen and the image descriptor state the size. The fields have 16 bits, so 65535
    // is the largest side that survives the cast.
    out.U16Le(static_cast<uint16_t>(width));
    out.U16Le(static_cast<uint16_t>(height));
    out.Fill(0, 3);
    out.U8(0x2C);
    out.Fill(0, 4);
    out.U16Le(static_cast<uint16_t>(width));
    out.U16Le(static_cast<uint16_t>(height));
    out.Fill(0, 1);
    out.U8(8);
    out.U8(0);
  } else if (format == "TGA") {
    out.Fill(0, 2);
    // Type 2 is uncompressed true colour, which needs no palette before the pixels.
    out.U8(2);
    out.Fill(0, 9);
    out.U16Le(static_cast<uint16_t>(width));
    out.U16Le(static_cast<uint16_t>(height));
    out.U8(24);
    out.U8(0);
  } else if (format == "PCX") {
    out.U8(0x0A);
    out.U8(5);
    out.U8(1);
    out.U8(8);
    out.Fill(0, 4);
    // PCX stores the last column and row, not the size: 65535 becomes 65534.
    out.U16Le(static_cast<uint16_t>(width - 1));
    out.U16Le(static_cast<uint16_t>(height - 1));
    out.Fill(0, 53);
    // Three planes of 8 bits, each `width` bytes per row. The zeros around these fields bring the
    // header to its fixed 128 bytes.
    out.U8(3);
    out.U16Le(static_cast<uint16_t>(width));
    out.Fill(0, 60);
  } else if (format == "WBMP") {
    out.Fill(0, 2);
    // Each side is written in groups of 7 bits, highest first, with the top bit set on all but the
    // last byte. 16000 is 125 * 128 + 0 and becomes 80 80 FD 00 in hex.
    for (const uint32_t side : {width, height}) {
      out.U8(static_cast<uint8_t>(0x80 | (side >> 21)));
      out.U8(static_cast<uint8_t>(0x80 | ((side >> 14) & 0x7F)));
      out.U8(static_cast<uint8_t>(0x80 | ((side >> 7) & 0x7F)));
      out.U8(static_cast<uint8_t>(side & 0x7F));
    }
  } else if (format == "PGX") {
    out.Text("PG ML +8 " + std::to_string(width) + " " + std::to_string(height) + "\n");
  } else if (format == "PNM") {
    out.Text("P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n");
  } else if (format == "RAS") {
    // Eight big-endian fields, starting with the magic number, the size and a depth of 24 bits.
    for (const uint32_t field : {0x59A66A95u, width, height, 24u, 0u, 1u, 0u, 0u}) out.U32Be(field);
  }
  // A little data follows every header, so that a reader gets past the header and has to judge the
  // claimed size.
  out.Fill(0, 64);
  return bytes;
}

// Two sizes separate two checks: the limit on the pixel count, and the comparison of the claimed
// size with the bytes at hand.
TEST(OwnCodecLimits, AbsurdSizesAreRefusedBeforeAllocating) {
  struct Case {
    const char* format;
    Decoder decode;
  };
  const Case cases[] = {{"BMP", codecs::DecodeBmp}, {"ICO", codecs::DecodeIco}, {"GIF", codecs::DecodeGif},
                        {"TGA", codecs::DecodeTga}, {"PCX", codecs::DecodePcx}, {"WBMP", codecs::DecodeWbmp},
                        {"PGX", codecs::DecodePgx}, {"PNM", codecs::DecodePnm}, {"RAS", codecs::DecodeRas}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // More pixels than any picture may have.
    CxImage huge;
    // 65535 * 65535 is 4294836225, just under 2^32, so the count itself fits 32 bits but its size
    // at 3 bytes per pixel does not.
    EXPECT_FALSE(c.decode(ClaimingHeader(c.format, 65535, 65535), huge));
    EXPECT_NE(std::string(huge.GetLastError()).find("too large"), std::string::npos) << huge.GetLastError();
    // Within the limit, but the 64 bytes after the header cannot hold it.
    CxImage large;
    // 16000 * 16000 is 256 million pixels; even at 1 bit each, as in WBMP, that takes 32 million
    // bytes.
    EXPECT_FALSE(c.decode(ClaimingHeader(c.format, 16000, 16000), large));
    EXPECT_NE(std::string(large.GetLastError()).find("truncated"), std::string::npos) << large.GetLastError();
  }
}

}  // namespace

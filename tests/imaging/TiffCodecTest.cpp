// TIFF through libtiff: tags and compression by bit count, the min-is-white rule,
// round trips, EXIF directories carried byte for byte, and damaged files.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "ExifBlockBuilder.h"
#include "TempFolder.h"
#include "imaging/formats/Codecs.h"
#include "imaging/metadata/ExifBlock.h"
#include "imaging/metadata/TiffFileMetadata.h"
#include "platform/FolderListing.h"
#include "platform/Strings.h"

namespace {

using codecs::OutputBytes;
using codectest::Decode;
using codectest::Encode;

// A tag that TIFFGetField does not find leaves its field as it stands here, so 0 means the file
// lacks the tag, and `predictor` starts at 1, TIFF's value for no prediction.
struct Tags {
  uint16_t compression = 0, photometric = 0, bitsPerSample = 0, samplesPerPixel = 0, predictor = 1;
  uint16_t extraSamples = 0, resolutionUnit = 0, orientation = 0;
  uint32_t rowsPerStrip = 0;
  float xResolution = 0;
  std::vector<std::vector<uint8_t>> rows;  // the decoded samples, from the top
};

// The file as libtiff itself reads it back.
Tags TagsOf(const OutputBytes& bytes) {
  TempFolder folder;
  const std::wstring path = folder / L"written.tif";
  EXPECT_TRUE(codectest::WriteBytes(path, bytes));
  Tags tags;
  TIFF* tiff = TIFFOpen(platform::ToUtf8(path).c_str(), "r");
  if (tiff == nullptr) {
    // ASSERT macros work only in functions that return void, so the failure is recorded by hand.
    // The default tags go back to the caller, whose own checks then fail as well.
    ADD_FAILURE() << "libtiff cannot open the file";
    return tags;
  }
  // EXTRASAMPLES hands back a count and a pointer to an array that libtiff owns. Only the count is
  // kept, and the array must not be freed.
  uint16_t* extraTypes = nullptr;
  uint32_t height = 0;
  TIFFGetField(tiff, TIFFTAG_COMPRESSION, &tags.compression);
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &tags.photometric);
  TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &tags.bitsPerSample);
  TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &tags.samplesPerPixel);
  TIFFGetField(tiff, TIFFTAG_PREDICTOR, &tags.predictor);
  TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &tags.extraSamples, &extraTypes);
  TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &tags.resolutionUnit);
  TIFFGetField(tiff, TIFFTAG_ORIENTATION, &tags.orientation);
  TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &tags.rowsPerStrip);
  TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &tags.xResolution);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  // JPEG pages leave `rows` empty: their samples are lossy, so their colours are compared through
  // DecodeTiff with a tolerance instead.
  if (tags.compression != COMPRESSION_JPEG) {
    for (uint32_t y = 0; y < height; ++y) {
      // The size is in packed bytes, not pixels: a row of 13 one-bit pixels takes 2. Rows are read
      // in order from 0, as compressed strips can only be decoded forwards.
      tags.rows.emplace_back(TIFFScanlineSize(tiff));
      EXPECT_GE(TIFFReadScanline(tiff, tags.rows.back().data(), y, 0), 0);
    }
  }
  TIFFClose(tiff);
  return tags;
}

// Takes the picture by value, so the caller's stays as it was. The alpha differs along both axes,
// so a flipped or shifted plane shows. The sum wraps past 255: in row 0 it goes from 252 at x 28
// to 5 at x 29.
CxImage WithAlpha(CxImage picture) {
  EXPECT_TRUE(picture.AlphaCreate());
  for (uint32_t y = 0; y < picture.GetHeight(); ++y) {
    for (uint32_t x = 0; x < picture.GetWidth(); ++x) *picture.AlphaGetPointer(x, y) = static_cast<uint8_t>(x * 9 + y);
  }
  return picture;
}

// The third channel is different for every entry up to a count of 256. The first two differ by 2i
// - 1 before wrapping, which is odd and so never a multiple of 256: no entry is a grey.
std::vector<RgbQuad> Colourful(uint32_t count) {
  std::vector<RgbQuad> palette;
  for (uint32_t i = 0; i < count; ++i) {
    palette.push_back(RgbQuad{static_cast<uint8_t>(i * 5), static_cast<uint8_t>(i * 3 + 1), static_cast<uint8_t>(255 - i), 0});
  }
  return palette;
}

// Each picture is written once and read twice: by libtiff alone for the tags, then by DecodeTiff
// for type, depth, resolution, colours and alpha. A mistake that the encoder and decoder share
// would still show in the tags.
TEST(TiffCodec, CompressionAndLayoutFollowTheBitCount) {
  struct Case {
    const char* name;
    CxImage picture;
    uint16_t compression, photometric, bitsPerSample, samplesPerPixel, predictor, extraSamples;
    int tolerance;  // of the colours read back
  };
  // Entry 0 is white here, so the indices already are min-is-white bits. The opposite order is
  // tested in OneBitPicturesAreWrittenMinIsWhite.
  const std::vector<RgbQuad> blackWhite = {{255, 255, 255, 0}, {0, 0, 0, 0}};
  // Only the JPEG cases allow a tolerance; LZW and fax compression must give back exact colours.
  // Horizontal prediction needs samples of whole bytes, so the 4-bit palette expects predictor 1.
  // A width of 41 leaves a single used bit in the last byte of each 1-bit row.
  const Case cases[] = {
      {"24 bits", codectest::Gradient24(40, 30), COMPRESSION_JPEG, PHOTOMETRIC_RGB, 8, 3, 1, 0, 6},
      {"24 bits + alpha", WithAlpha(codectest::Gradient24(40, 30)), COMPRESSION_JPEG, PHOTOMETRIC_RGB, 8, 4, 1, 1, 16},
      {"grey", codectest::Grey8(40, 30), COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK, 8, 1, PREDICTOR_HORIZONTAL, 0, 0},
      {"grey + alpha", WithAlpha(codectest::Grey8(40, 30)), COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK, 8, 2,
       PREDICTOR_HORIZONTAL, 1, 0},
      {"8-bit palette", codectest::PalettePicture(40, 30, 8, Colourful(256), 256), COMPRESSION_LZW,
       PHOTOMETRIC_PALETTE, 8, 1, PREDICTOR_HORIZONTAL, 0, 0},
      {"4-bit palette", codectest::PalettePicture(40, 30, 4, Colourful(16), 16), COMPRESSION_LZW, PHOTOMETRIC_PALETTE,
       4, 1, 1, 0, 0},
      {"1 bit", codectest::PalettePicture(41, 30, 1, blackWhite, 2), COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1,
       1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    CxImage picture = c.picture;
    picture.SetXDPI(200);
    const OutputBytes bytes = Encode(codecs::EncodeTiff, picture);
    const Tags tags = TagsOf(bytes);
    EXPECT_EQ(tags.compression, c.compression) << c.name;
    EXPECT_EQ(tags.photometric, c.photometric) << c.name;
    EXPECT_EQ(tags.bitsPerSample, c.bitsPerSample) << c.name;
    EXPECT_EQ(tags.samplesPerPixel, c.samplesPerPixel) << c.name;
    EXPECT_EQ(tags.predictor, c.predictor) << c.name;
    EXPECT_EQ(tags.extraSamples, c.extraSamples) << c.name;
    EXPECT_EQ(tags.orientation, ORIENTATION_TOPLEFT) << c.name;
    EXPECT_EQ(tags.resolutionUnit, RESUNIT_INCH) << c.name;
    EXPECT_EQ(tags.xResolution, 200.0f) << c.name;
    if (c.compression == COMPRESSION_JPEG) {
      // JPEG codes blocks of 8 rows, so a strip must hold a multiple of 8. For these 30 rows, a
      // strip height of 32 passes and one of 30 does not.
      EXPECT_EQ(tags.rowsPerStrip % 8, 0u) << c.name;
    }

    const CxImage decoded = Decode(codecs::DecodeTiff, bytes);
    EXPECT_EQ(decoded.GetType(), kImageTif);
    EXPECT_EQ(decoded.GetBpp(), picture.GetBpp()) << c.name;
    EXPECT_EQ(decoded.GetXDPI(), 200) << c.name;
    EXPECT_LE(codectest::MaxColourDifference(decoded, picture), c.tolerance) << c.name;
    // This has to end the test on a mismatch, since the loop below reads through the alpha
    // pointers of both pictures.
    ASSERT_EQ(decoded.AlphaIsValid(), picture.AlphaIsValid()) << c.name;
    if (!picture.AlphaIsValid()) continue;
    // The fixed 30 and 40 fit because both cases with alpha have that size; a new alpha case of
    // another size needs other bounds. In the JPEG case alpha is compressed as a fourth sample, so
    // it gets the tolerance too.
    for (uint32_t y = 0; y < 30; ++y) {
      for (uint32_t x = 0; x < 40; ++x) {
        EXPECT_NEAR(*decoded.AlphaGetPointer(x, y), *picture.AlphaGetPointer(x, y), c.tolerance) << c.name;
      }
    }
  }
}

// 1-bit pages are min-is-white: white must be 0. A picture whose entry 0 is black is
// written with its bits inverted; either way the colours come back.
TEST(TiffCodec, OneBitPicturesAreWrittenMinIsWhite) {
  const std::vector<RgbQuad> whiteFirst = {{255, 255, 255, 0}, {0, 0, 0, 0}};
  const std::vector<RgbQuad> blackFirst = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  for (const auto& palette : {whiteFirst, blackFirst}) {
    const CxImage picture = codectest::PalettePicture(13, 5, 1, palette, 2);
    const OutputBytes bytes = Encode(codecs::EncodeTiff, picture);
    const Tags tags = TagsOf(bytes);
    // The loops index `rows` directly, so a wrong count must stop here.
    ASSERT_EQ(tags.rows.size(), 5u);
    const bool inverted = palette[0].red == 0;
    for (uint32_t y = 0; y < 5; ++y) {
      for (uint32_t x = 0; x < 13; ++x) {
        // The leftmost pixel is the highest bit of its byte: x 10 lies in byte 1, shifted right by
        // 5. The three padding bits after pixel 12 are not looked at.
        const int bit = (tags.rows[y][x / 8] >> (7 - x % 8)) & 1;
        // CxImage counts rows from the bottom and the file from the top, hence 4 - y. With black
        // first, index 0 must be written as bit 1.
        ASSERT_EQ(bit, picture.GetPixelIndex(x, 4 - y) ^ (inverted ? 1 : 0)) << x << "," << y;
      }
    }
    EXPECT_EQ(codectest::MaxColourDifference(Decode(codecs::DecodeTiff, bytes), picture), 0);
  }
}

// One entry of an Exif, interoperability or GPS directory as it lies in a block or file.
struct PlacedEntry {
  std::string directory;
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  size_t offset = 0;  // of the values
  std::vector<uint8_t> values;
  bool operator==(const PlacedEntry&) const = default;
};

// gtest prints entries through this when a comparison fails. The value bytes are left out, so two
// entries that print alike but compare unequal differ in their values.
std::ostream& operator<<(std::ostream& out, const PlacedEntry& entry) {
  return out << entry.directory << " tag " << entry.tag << " type " << entry.type << " count " << entry.count
             << " at " << entry.offset;
}

// Reads a bare Exif block and a whole TIFF file alike, with offsets counted from the start of
// `bytes`. Data that does not parse gives an empty list, as does a block without these
// directories.
std::vector<PlacedEntry> ExifEntriesOf(std::span<const uint8_t> bytes) {
  std::vector<PlacedEntry> entries;
  const auto block = imaging::ExifBlock::Parse(bytes);
  if (!block) return entries;
  const std::pair<const char*, const std::optional<imaging::ExifIfd>*> directories[] = {
      {"Exif", &block->Exif()}, {"Interop", &block->Interop()}, {"GPS", &block->Gps()}};
  for (const auto& [name, ifd] : directories) {
    // Tests the optional behind the pointer: a directory that the block lacks is skipped.
    if (!*ifd) continue;
    for (const imaging::ExifEntry& entry : (*ifd)->entries) {
      const auto values = bytes.subspan(entry.value, entry.valueSize);
      // Inline values lie within the directory entry itself, so their offset is recorded as 0. A
      // directory may therefore move without a difference, while values stored outside it may not.
      entries.push_back({name, entry.tag, entry.type, entry.count, entry.Inline() ? 0 : entry.value,
                         std::vector<uint8_t>(values.begin(), values.end())});
    }
  }
  return entries;
}

// Signed and unsigned rationals that no float holds, an SRATIONAL array, a maker note and
// tags no library knows.
std::vector<uint8_t> ExactValuesBlock() {
  using exiftest::Rationals;
  // Sixteen bytes do not fit in an entry's four-byte value field, so the note lies at an offset
  // that the comparison checks.
  const std::vector<uint8_t> note = {'Q', 'N', 0, 1, 'M', 'M', 0, 42, 0, 0, 0, 8, 0xFF, 0x80, 0x7F, 0};
  // The second number of a Link is the place of its target in this list: 1 is the Exif directory,
  // 2 the GPS one. The last denominator is written as a subtraction because 2147483648 does not
  // fit in an int.
  return exiftest::LittleEndianBlock({
      {exiftest::Ascii(271, "Quenvar"), exiftest::Link(34665, 1), exiftest::Link(34853, 2)},
      {Rationals(33437, 5, {{28, 10}}), Rationals(37379, 10, {{-125, 100}}), Rationals(37380, 10, {{-7, 10}}),
       exiftest::Entry{37500, 7, static_cast<uint32_t>(note.size()), note},
       Rationals(0xC000, 10, {{-1, 3}, {5, -7}, {2147483647, -2147483647 - 1}}),
       exiftest::Entry{0xC001, 4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}},
      {exiftest::Entry{0, 1, 4, {2, 3, 0, 0}}, Rationals(2, 5, {{46, 1}, {12, 1}, {4417, 100}})},
  });
}

// The Exif and GPS directories reach the file with every entry's type, count and value
// bytes at the offsets they have in the block, so that maker notes keep working; read
// back, the block has them where they were.
TEST(TiffCodec, ExifDirectoriesAreCarriedByteForByte) {
  std::vector<std::pair<std::string, CxImage>> sources;
  CxImage built = codectest::Gradient24(8, 8);
  PictureMetadata metadata;
  metadata.exif = ExactValuesBlock();
  built.SetMetadata(metadata);
  sources.emplace_back("exact values", built);
  std::vector<platform::FolderEntry> files;
  ASSERT_TRUE(platform::ListFolder(codectest::DataFile(L"cameras"), files));
  for (const platform::FolderEntry& file : files) {
    if (file.isFolder) continue;
    CxImage photo;
    ASSERT_TRUE(photo.Load(codectest::DataFile(L"cameras/" + file.name)));
    sources.emplace_back(platform::ToUtf8(file.name), photo);
  }
  for (const auto& [name, source] : sources) {
    SCOPED_TRACE(name);
    const std::vector<PlacedEntry> expected = ExifEntriesOf(source.GetMetadata().exif);
    // Without this, a picture with no Exif entries would pass, as two empty lists are equal.
    ASSERT_FALSE(expected.empty());
    const OutputBytes file = Encode(codecs::EncodeTiff, source);
    // The file is parsed as if it were the block, so equal offsets mean the values lie as far from
    // the file's start as from the block's.
    EXPECT_EQ(ExifEntriesOf(file), expected);
    EXPECT_EQ(ExifEntriesOf(Decode(codecs::DecodeTiff, file).GetMetadata().exif), expected);
  }
}

// A TIFF file's Exif directory and values near its start are taken where they are,
// without the page's own bytes among them; further into the file they are laid out
// anew, with the same entries.
TEST(TiffFileMetadata, ExifNearTheStartKeepsItsOffsets) {
  const std::vector<uint8_t> note = {'Q', 'N', 0, 1, 'M', 'M', 0, 42, 0, 0, 0, 8, 1, 2, 3, 4};
  const std::vector<uint8_t> pixels(16, 0xAB);
  // One size on each side of 65536: with 64 bytes the values after the page data stay near the
  // start, with 70000 they are pushed beyond it.
  for (const uint32_t pageBytes : {64u, 70000u}) {
    SCOPED_TRACE(pageBytes);
    // The page's data lies between the directories and the Exif directory's values.
    const std::vector<uint8_t> file = exiftest::LittleEndianBlock({
        {exiftest::Ascii(271, "Canon"), exiftest::Link(34665, 1),
         exiftest::Entry{0xC0DE, 7, pageBytes, std::vector<uint8_t>(pageBytes, 0xAB)}},
        {exiftest::Rationals(33437, 5, {{28, 10}}),
         exiftest::Entry{37500, 7, static_cast<uint32_t>(note.size()), note}},
    });
    const std::vector<uint8_t> exif = imaging::TiffFileMetadata(file).exif;
    const auto block = imaging::ExifBlock::Parse(exif);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->Ifd0().entries.size(), 2u);  // Make and the link
    // `pixels` is a run of the byte that fills the page data, so finding it would mean that page
    // data was carried along.
    EXPECT_EQ(std::search(exif.begin(), exif.end(), pixels.begin(), pixels.end()), exif.end());
    std::vector<PlacedEntry> expected = ExifEntriesOf(file);
    std::vector<PlacedEntry> carried = ExifEntriesOf(exif);
    // Values laid out anew have other offsets, so these are cleared in both lists and only
    // directory, tag, type, count and bytes are compared.
    if (pageBytes > 65536) {
      for (auto* entries : {&expected, &carried}) {
        for (PlacedEntry& entry : *entries) entry.offset = 0;
      }
    }
    EXPECT_EQ(carried, expected);
  }
}

TEST(TiffCodec, DamagedFilesFailWithTheLibraryMessage) {
  const OutputBytes whole = Encode(codecs::EncodeTiff, codectest::Grey8(64, 64));
  OutputBytes badOffset = whole;
  badOffset[4] = 0xF0;  // the first directory lies past the end
  // The cuts leave half the file, then just the 8 bytes of the header with no directory after it.
  for (const OutputBytes& bytes : {OutputBytes(whole.begin(), whole.begin() + whole.size() / 2),
                                   OutputBytes(whole.begin(), whole.begin() + 8), badOffset}) {
    // A new image for each file, so that the error text cannot be left over from the one before.
    CxImage image;
    EXPECT_FALSE(codecs::DecodeTiff(bytes, image)) << bytes.size();
    EXPECT_FALSE(image.IsValid());
    EXPECT_STRNE(image.GetLastError(), "");
  }
}

}  // namespace

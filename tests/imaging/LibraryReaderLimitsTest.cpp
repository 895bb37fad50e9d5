// What the readers backed by libjpeg, libpng, libtiff and OpenJPEG refuse: headers that
// claim more than their file can hold (refused before anything large is allocated), and
// data that ends or breaks before the last row. Stray bytes that lose nothing are read.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "CodecTestSupport.h"
#include "LittleMemory.h"
#include "TempFolder.h"
#include "imaging/formats/heif/HeifItems.h"
#include "platform/FolderListing.h"
#include "platform/Strings.h"

namespace {

using codecs::OutputBytes;
using Decoder = bool (*)(codecs::FileBytes, CxImage&);

void PutBig16(OutputBytes& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<uint8_t>(value);
}

void PutBig32(OutputBytes& bytes, size_t at, uint32_t value) {
  PutBig16(bytes, at, value >> 16);
  PutBig16(bytes, at + 2, value & 0xFFFF);
}

// Position of the first 0xFF `code` marker after the start of image, or npos.
size_t FindJpegMarker(const OutputBytes& bytes, uint8_t code) {
  for (size_t i = 2; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == code) return i;
  }
  return std::string::npos;
}

// A JPEG whose frame header (baseline C0 or progressive C2) says `width` x `height`.
OutputBytes JpegClaiming(OutputBytes bytes, uint8_t frameType, uint32_t width, uint32_t height) {
  const size_t frame = FindJpegMarker(bytes, frameType);
  EXPECT_NE(frame, std::string::npos);
  if (frame == std::string::npos) return bytes;
  PutBig16(bytes, frame + 5, height);
  PutBig16(bytes, frame + 7, width);
  return bytes;
}

// A PNG whose header chunk (right after the signature) says `width` x `height`.
OutputBytes PngClaiming(OutputBytes bytes, uint32_t width, uint32_t height) {
  constexpr size_t kHeaderData = 16;
  PutBig32(bytes, kHeaderData, width);
  PutBig32(bytes, kHeaderData + 4, height);
  PutBig32(bytes, kHeaderData + 13, static_cast<uint32_t>(crc32(0, &bytes[kHeaderData - 4], 17)));
  return bytes;
}

// A PNG with a text chunk right after the header that claims `length` bytes.
OutputBytes PngWithTextChunkClaiming(OutputBytes bytes, uint32_t length) {
  constexpr size_t kAfterHeader = 33;  // signature and header chunk
  OutputBytes chunk(8 + 16, 'x');
  PutBig32(chunk, 0, length);
  std::copy_n("tEXt", 4, chunk.begin() + 4);
  bytes.insert(bytes.begin() + kAfterHeader, chunk.begin(), chunk.end());
  return bytes;
}

// A little-endian TIFF whose first directory says `width` x `height`, in one strip.
OutputBytes TiffClaiming(OutputBytes bytes, uint32_t width, uint32_t height) {
  const auto little16 = [&bytes](size_t at) { return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8); };
  const auto put = [&bytes](size_t at, uint32_t type, uint32_t value) {
    for (uint32_t i = 0; i < (type == 3 ? 2u : 4u); ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  const size_t directory = little16(4) | little16(6) << 16;
  for (uint32_t i = 0; i < little16(directory); ++i) {
    const size_t entry = directory + 2 + 12 * size_t{i};
    const uint32_t tag = little16(entry);
    const uint32_t type = little16(entry + 2);
    if (tag == 256) put(entry + 8, type, width);
    if (tag == 257 || tag == 278) put(entry + 8, type, height);  // length, rows per strip
  }
  return bytes;
}

// A JPEG 2000 code stream whose size header says `width` x `height` in a single tile.
OutputBytes CodeStreamClaiming(OutputBytes bytes, uint32_t width, uint32_t height) {
  constexpr size_t kWidth = 8;  // after SOC, SIZ marker, length and capabilities
  PutBig32(bytes, kWidth, width);
  PutBig32(bytes, kWidth + 4, height);
  PutBig32(bytes, kWidth + 16, width);  // tile size
  PutBig32(bytes, kWidth + 20, height);
  return bytes;
}

// The test HEIF photo, a grid of one tile, with its grid's output size (16-bit fields in
// the item data box) set to `width` x `height`; the extent property still says 48 x 32.
// `indexWidth` goes into the item location box (version 1), whose extents libheif reads
// without an index whatever the box says.
OutputBytes HeifGridClaiming(uint32_t width, uint32_t height, uint8_t indexWidth = 0) {
  OutputBytes bytes = codectest::ReadBytes(codectest::DataFile(L"photo.heic"));
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const size_t gridData = text.find("idat") + 4;
  PutBig16(bytes, gridData + 4, width);  // after version, flags, rows and columns
  PutBig16(bytes, gridData + 6, height);
  const size_t locationSizes = text.find("iloc") + 4 + 4 + 1;  // after version, flags, two sizes
  bytes[locationSizes] = static_cast<uint8_t>((bytes[locationSizes] & 0xF0) | indexWidth);
  return bytes;
}

// A reader that allocates for a claim before checking it fails in 128 MB with an
// out-of-memory message.
codectest::Outcome DecodeWithLittleMemory(Decoder decode, const OutputBytes& bytes) {
  return codectest::RunWithLittleMemory(
      [&](std::string& message) {
        CxImage image;
        const bool decoded = decode(bytes, image);
        message = image.GetLastError();
        return decoded;
      },
      128);
}

// A file the reader must refuse, with the start of the reason it gives.
struct Refusal {
  const char* what;
  Decoder decode;
  OutputBytes bytes;
  const char* reason;
};

void ExpectRefused(std::span<const Refusal> cases) {
  for (const Refusal& c : cases) {
    const codectest::Outcome outcome = DecodeWithLittleMemory(c.decode, c.bytes);
    EXPECT_FALSE(outcome.succeeded) << c.what;
    EXPECT_EQ(outcome.message.substr(0, std::strlen(c.reason)), c.reason) << c.what << ": " << outcome.message;
  }
}

TEST(LibraryReaderLimits, HeadersClaimingMoreThanTheFileHoldsAreRefusedBeforeAllocating) {
  const OutputBytes jpeg = codectest::Encode(codecs::EncodeJpeg, codectest::Noise24(16, 16));
  const OutputBytes progressive = codectest::ReadBytes(codectest::DataFile(L"progressive.jpg"));
  const OutputBytes png = codectest::Encode(codecs::EncodePng, codectest::Noise24(16, 16));
  const OutputBytes tiff = codectest::Encode(codecs::EncodeTiff, codectest::Grey8(16, 16));
  const Refusal cases[] = {
      {"baseline JPEG", codecs::DecodeJpeg, JpegClaiming(jpeg, 0xC0, 16000, 16000),
       "JPEG: picture size 16000 x 16000 does not fit the file's "},
      {"progressive JPEG", codecs::DecodeJpeg, JpegClaiming(progressive, 0xC2, 16000, 16000),
       "JPEG: picture size 16000 x 16000 does not fit the file's "},
      {"PNG", codecs::DecodePng, PngClaiming(png, 16000, 16000),
       "PNG: picture size 16000 x 16000 does not fit the file's "},
      {"PNG text chunk", codecs::DecodePng, PngWithTextChunkClaiming(png, 1u << 30), "PNG file is truncated"},
      {"TIFF", codecs::DecodeTiff, TiffClaiming(tiff, 40000, 6000),
       "TIFF: picture size 40000 x 6000 does not fit the file's "},
      {"HEIF grid", codecs::DecodeHeif, HeifGridClaiming(16000, 16000),
       "HEIF: picture size 16000 x 16000 does not fit the file's "},
      {"HEIF grid, odd index width", codecs::DecodeHeif, HeifGridClaiming(16000, 16000, 1),
       "HEIF: picture size 16000 x 16000 does not fit the file's "},
      {"AV1 sequence header", codecs::DecodeAvif,
       codectest::ReadBytes(codectest::DataFile(L"../fuzz/avif/frame-size-65775c49.avif")),
       "AVIF: picture size 25600 x 24574 is too large"},
  };
  ExpectRefused(cases);
}

// The frame size the AV1 items code is the picture's own: in files as libaom (through
// libheif, our writer) and libavif write them, whose headers are reduced still picture
// headers, and in a full sequence header with 16-bit size fields, as some hardware
// encoders write, whose frames keep its largest frame, 1920 x 1080 (not the 65536 x 65536
// the fields could write).
TEST(LibraryReaderLimits, Av1FramesHaveTheSizeTheyAreCodedAt) {
  const std::pair<OutputBytes, codecs::PixelSize> files[] = {
      {codectest::ReadBytes(codectest::DataFile(L"photo.avif")), {48, 32}},
      {codectest::Encode(codecs::EncodeAvif, codectest::Gradient24(300, 7)), {300, 7}},
      {codectest::ReadBytes(codectest::DataFile(L"avif-16-bit-frame-sizes.avif")), {1920, 1080}},
  };
  for (const auto& [bytes, expected] : files) {
    codecs::PixelSize frame;
    EXPECT_TRUE(codecs::LargestAv1FrameOfItems(bytes, frame));
    EXPECT_EQ(frame.width, expected.width);
    EXPECT_EQ(frame.height, expected.height);
    CxImage decoded;
    EXPECT_TRUE(codecs::DecodeAvif(bytes, decoded)) << decoded.GetLastError();
    EXPECT_EQ(decoded.GetWidth(), expected.width);
    EXPECT_EQ(decoded.GetHeight(), expected.height);
  }
}

// A box of `type` around `contents`.
OutputBytes Box(const char* type, const OutputBytes& contents) {
  OutputBytes box(8);
  PutBig32(box, 0, static_cast<uint32_t>(contents.size() + 8));
  std::copy_n(type, 4, box.begin() + 4);
  box.insert(box.end(), contents.begin(), contents.end());
  return box;
}

// The test AVIF photo with `extra` more av01 items, each of whose data is the whole file,
// grown by `padding` bytes: its meta box becomes a free box, and a new one at the end
// lists the photo's items and the extra ones.
OutputBytes AvifPhotoWithExtraItems(uint16_t extra, size_t padding) {
  OutputBytes bytes = codectest::ReadBytes(codectest::DataFile(L"photo.avif"));
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const size_t meta = text.find("meta") - 4;
  const auto boxAt = [&](size_t at) {
    const size_t size = size_t{bytes[at]} << 24 | size_t{bytes[at + 1]} << 16 | size_t{bytes[at + 2]} << 8 | bytes[at + 3];
    return OutputBytes(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
  };
  const auto contentsAt = [&](const char* type) {
    const OutputBytes box = boxAt(text.find(type, meta) - 4);
    return OutputBytes(box.begin() + 8, box.end());
  };
  // The photo's one item location (version 0, 4-byte offsets and lengths), item entry and
  // property associations, then the extra ones, each with the photo's extent (property 1)
  // and AV1 configuration (property 3).
  OutputBytes locations = contentsAt("iloc");
  OutputBytes entries = contentsAt("iinf");
  OutputBytes associations = contentsAt("ipma");
  constexpr size_t kLocationCount = 6;
  constexpr size_t kEntryCount = 4;
  constexpr size_t kAssociationCount = 4;
  PutBig16(locations, kLocationCount, 1 + extra);
  PutBig16(entries, kEntryCount, 1 + extra);
  PutBig32(associations, kAssociationCount, 1 + extra);
  for (uint16_t i = 0; i < extra; ++i) {
    const uint16_t id = static_cast<uint16_t>(100 + i);
    // Data reference 0, one extent, offset 0 and length 0: the whole file.
    const OutputBytes location = {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    locations.insert(locations.end(), location.begin(), location.end());
    const OutputBytes entry = Box("infe", {2, 0, 0, 0, static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 0, 0,
                                           'a', 'v', '0', '1', 0});
    entries.insert(entries.end(), entry.begin(), entry.end());
    const OutputBytes association = {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 2, 1, 0x80 | 3};
    associations.insert(associations.end(), association.begin(), association.end());
  }
  OutputBytes properties = boxAt(text.find("ipco", meta) - 4);
  const OutputBytes associationBox = Box("ipma", associations);
  properties.insert(properties.end(), associationBox.begin(), associationBox.end());
  OutputBytes newMeta = {0, 0, 0, 0};
  for (const OutputBytes& box : {boxAt(text.find("hdlr", meta) - 4), boxAt(text.find("pitm", meta) - 4),
                                 Box("iloc", locations), Box("iinf", entries), Box("iprp", properties)}) {
    newMeta.insert(newMeta.end(), box.begin(), box.end());
  }
  std::copy_n("free", 4, bytes.begin() + static_cast<std::ptrdiff_t>(meta + 4));
  const OutputBytes free = Box("free", OutputBytes(padding, 0));
  bytes.insert(bytes.end(), free.begin(), free.end());
  const OutputBytes metaBox = Box("meta", newMeta);
  bytes.insert(bytes.end(), metaBox.begin(), metaBox.end());
  return bytes;
}

// A 1 MB AVIF with 2,000 extra AV1 items, each of them the whole file: the frame check
// reads the headers of each item's units where they lie, so what it holds does not grow
// with items times file size (copying each item's data took 2 GB).
TEST(LibraryReaderLimits, Av1FrameCheckHoldsLittleWhateverTheItems) {
  const OutputBytes bytes = AvifPhotoWithExtraItems(2000, 1 << 20);
  const codectest::Outcome outcome = codectest::RunWithLittleMemory(
      [&](std::string& message) {
        CxImage decoded;
        const bool read = codecs::DecodeAvif(bytes, decoded);
        message = read ? std::to_string(decoded.GetWidth()) + " x " + std::to_string(decoded.GetHeight())
                       : decoded.GetLastError();
        return read;
      },
      64);
  EXPECT_TRUE(outcome.succeeded) << outcome.message;
  EXPECT_EQ(outcome.message, "48 x 32");
}

// A flat picture takes a JPEG 2000 code stream of a few hundred bytes at any size, so the
// stream's size says nothing of the picture's; its structure does. A header that lays out
// more tiles than the stream can hold, or a tile part that runs past the end of the file,
// is refused before OpenJPEG allocates anything.
TEST(LibraryReaderLimits, JpegTwoThousandStreamsThatCannotHoldTheirPictureAreRefused) {
  OutputBytes manyTiles = CodeStreamClaiming(codectest::Encode(codecs::EncodeJpc, codectest::Grey8(8, 8)), 16000, 16000);
  constexpr size_t kTileSize = 24;  // in the size header
  PutBig32(manyTiles, kTileSize, 8);
  PutBig32(manyTiles, kTileSize + 4, 8);
  OutputBytes cut = codectest::Encode(codecs::EncodeJpc, codectest::Noise24(64, 64));
  cut.resize(cut.size() / 2);
  OutputBytes cutJp2 = codectest::Encode(codecs::EncodeJp2, codectest::Noise24(64, 64));
  cutJp2.resize(cutJp2.size() / 2);
  const Refusal cases[] = {
      {"4 million tiles", codecs::DecodeJpc, manyTiles, "JPEG 2000: more tiles than the code stream can hold"},
      {"code stream cut in half", codecs::DecodeJpc, cut, "JPEG 2000: a tile part runs past the end of the file"},
      {"JP2 file cut in half", codecs::DecodeJp2, cutJp2, "JPEG 2000: "},
  };
  ExpectRefused(cases);
}

// Our own flat files hold more pixels per byte than any bound on the file's size could
// allow (JPEG 2000 far more: 2^16 pixels per byte and more), and read back.
TEST(LibraryReaderLimits, FlatPicturesOfAnySizeLoad) {
  constexpr uint32_t kSide = 8000;
  CxImage flat;
  ASSERT_TRUE(flat.Create(kSide, kSide, 8));
  flat.SetGrayPalette();
  for (uint32_t y = 0; y < kSide; ++y) std::memset(flat.GetBits(y), 77, kSide);
  struct Format {
    const char* name;
    codectest::Encoder encode;
    Decoder decode;
    int tolerance;  // AVIF is lossy whatever the depth
  };
  const Format formats[] = {
      {"J2C", codecs::EncodeJpc, codecs::DecodeJpc, 0},   {"JP2", codecs::EncodeJp2, codecs::DecodeJp2, 0},
      {"WebP", codecs::EncodeWebp, codecs::DecodeWebp, 0}, {"AVIF", codecs::EncodeAvif, codecs::DecodeAvif, 1},
  };
  for (const Format& format : formats) {
    const OutputBytes bytes = codectest::Encode(format.encode, flat);
    if (format.decode == codecs::DecodeJpc) {
      EXPECT_LT(bytes.size(), kSide * kSide / 65536u);
    }
    CxImage image;
    ASSERT_TRUE(format.decode(bytes, image)) << format.name << ": " << image.GetLastError();
    EXPECT_LE(codectest::MaxColourDifference(image, flat), format.tolerance) << format.name;
  }
}

TEST(LibraryReaderLimits, ClaimsTheDataCanHoldStillLoad) {
  // A flat picture compresses as well as its format allows: the bounds must let it through.
  struct Case {
    const char* what;
    codectest::Encoder encode;
    Decoder decode;
  };
  const Case cases[] = {
      {"JPEG", codecs::EncodeJpeg, codecs::DecodeJpeg},
      {"PNG", codecs::EncodePng, codecs::DecodePng},
      {"TIFF", codecs::EncodeTiff, codecs::DecodeTiff},
      {"JPEG 2000", codecs::EncodeJpc, codecs::DecodeJpc},
  };
  CxImage flat;
  ASSERT_TRUE(flat.Create(2000, 1500, 8));
  flat.SetGrayPalette();
  for (const Case& c : cases) {
    const OutputBytes bytes = codectest::Encode(c.encode, flat);
    CxImage image;
    EXPECT_TRUE(c.decode(bytes, image)) << c.what << " of " << bytes.size() << " bytes: " << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), 2000u) << c.what;
  }
}

TEST(LibraryReaderLimits, JpegDataThatEndsOrBreaksBeforeTheLastRowFails) {
  const OutputBytes whole = codectest::Encode(codecs::EncodeJpeg, codectest::Noise24(64, 64));
  const OutputBytes progressive = codectest::ReadBytes(codectest::DataFile(L"progressive.jpg"));
  struct Case {
    const char* what;
    OutputBytes bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"cut mid-scan", OutputBytes(whole.begin(), whole.begin() + whole.size() * 2 / 3),
       "Premature end of JPEG file"},
      {"progressive cut mid-scan", OutputBytes(progressive.begin(), progressive.begin() + progressive.size() * 3 / 4),
       "Premature end of JPEG file"},
      {"height doubled", JpegClaiming(whole, 0xC0, 64, 128), "Corrupt JPEG data: premature end of data segment"},
  };
  for (const Case& c : cases) {
    CxImage image;
    EXPECT_FALSE(codecs::DecodeJpeg(c.bytes, image)) << c.what;
    EXPECT_FALSE(image.IsValid()) << c.what;
    EXPECT_STREQ(image.GetLastError(), c.reason) << c.what;
  }
}

TEST(LibraryReaderLimits, JpegStrayBytesBeforeAMarkerAreSkipped) {
  const OutputBytes whole = codectest::Encode(codecs::EncodeJpeg, codectest::Gradient24(40, 30));
  const CxImage clean = codectest::Decode(codecs::DecodeJpeg, whole);
  for (const uint8_t marker : {uint8_t{0xDB}, uint8_t{0xD9}}) {  // a table, the end of image
    OutputBytes stray = whole;
    const size_t at = FindJpegMarker(stray, marker);
    ASSERT_NE(at, std::string::npos);
    stray.insert(stray.begin() + static_cast<std::ptrdiff_t>(at), {0x12, 0x34, 0x56});
    CxImage image;
    ASSERT_TRUE(codecs::DecodeJpeg(stray, image)) << int{marker} << ": " << image.GetLastError();
    EXPECT_EQ(codectest::MaxColourDifference(image, clean), 0) << int{marker};
  }
}

TEST(LibraryReaderLimits, BrokenImageDataFails) {
  // PNG: picture data changed under a matching checksum, so zlib finds the damage.
  OutputBytes png = codectest::Encode(codecs::EncodePng, codectest::Noise24(32, 32));
  const size_t imageData = static_cast<size_t>(
      std::search(png.begin(), png.end(), std::begin("IDAT"), std::end("IDAT") - 1) - png.begin());
  const uint32_t dataLength = static_cast<uint32_t>(png[imageData - 4] << 24 | png[imageData - 3] << 16 |
                                                    png[imageData - 2] << 8 | png[imageData - 1]);
  std::fill(png.begin() + static_cast<std::ptrdiff_t>(imageData + 6),
            png.begin() + static_cast<std::ptrdiff_t>(imageData + 4 + dataLength / 2), 0xFF);
  PutBig32(png, imageData + 4 + dataLength, static_cast<uint32_t>(crc32(0, &png[imageData], 4 + dataLength)));

  // TIFF: the LZW strip overwritten with codes that make no sense.
  OutputBytes tiff = codectest::Encode(codecs::EncodeTiff, codectest::Grey8(32, 32));
  std::fill(tiff.begin() + 8, tiff.begin() + 8 + 200, 0xFF);

  // JPEG 2000: the only tile's part removed, leaving the end of the code stream; and a
  // grid of four tiles of which the stream holds only the first.
  const OutputBytes jpc = codectest::Encode(codecs::EncodeJpc, codectest::Grey8(32, 32));
  OutputBytes noTile = jpc;
  const uint8_t startOfTile[] = {0xFF, 0x90};
  const auto tile = std::search(noTile.begin(), noTile.end(), std::begin(startOfTile), std::end(startOfTile));
  ASSERT_NE(tile, noTile.end());
  noTile.erase(tile, noTile.end() - 2);
  OutputBytes oneOfFourTiles = jpc;
  constexpr size_t kTileSize = 24;  // in the size header
  PutBig32(oneOfFourTiles, kTileSize, 16);
  PutBig32(oneOfFourTiles, kTileSize + 4, 16);

  struct Case {
    const char* what;
    Decoder decode;
    OutputBytes bytes;
    const char* reason;  // empty: the library's own words
  };
  const Case cases[] = {
      {"PNG", codecs::DecodePng, png, ""},
      {"TIFF", codecs::DecodeTiff, tiff, ""},
      {"JPEG 2000 without its tile", codecs::DecodeJpc, noTile, ""},
      {"JPEG 2000 with one of four tiles", codecs::DecodeJpc, oneOfFourTiles, "JPEG 2000: tiles are missing"},
  };
  for (const Case& c : cases) {
    CxImage image;
    EXPECT_FALSE(c.decode(c.bytes, image)) << c.what;
    EXPECT_FALSE(image.IsValid()) << c.what;
    EXPECT_STRNE(image.GetLastError(), "") << c.what;
    if (*c.reason != '\0') {
      EXPECT_STREQ(image.GetLastError(), c.reason) << c.what;
    }
  }
}

// Every file the fuzzers found troublesome for the library-backed readers or for Load as
// a whole (tests/data/fuzz/<reader>/) converts: it loads and is written as PNG, or it
// fails with a reason and leaves the picture empty.
TEST(LibraryReaderLimits, FuzzFindingsConvertOrFailWithAReason) {
  const std::wstring root = codectest::DataFile(L"../fuzz");
  const TempFolder output;
  size_t files = 0;
  for (const wchar_t* reader : {L"load", L"jpeg", L"png", L"tiff", L"jp2", L"jpc", L"avif", L"heif"}) {
    std::vector<platform::FolderEntry> entries;
    platform::ListFolder(root + L"/" + reader, entries);  // a reader may have no findings
    for (const platform::FolderEntry& entry : entries) {
      if (entry.isFolder) continue;
      ++files;
      const std::wstring path = root + L"/" + reader + L"/" + entry.name;
      SCOPED_TRACE(platform::ToUtf8(path));
      CxImage image;
      if (!image.Load(path, kImageNone)) {
        EXPECT_FALSE(image.IsValid());
        EXPECT_STRNE(image.GetLastError(), "");
        continue;
      }
      EXPECT_TRUE(image.Save(output / L"converted.png", kImagePng)) << image.GetLastError();
    }
  }
  EXPECT_GT(files, 0u) << "no files found below " << platform::ToUtf8(root);
}

}  // namespace

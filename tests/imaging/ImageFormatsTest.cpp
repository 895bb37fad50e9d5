// The format table: its order and rules, and the signature tests that let Load keep the
// reason of the reader that recognised a file.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CodecTestSupport.h"
#include "TempFolder.h"
#include "TestData.h"
#include "imaging/picture/CxImage.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/PictureSize.h"
#include "platform/Strings.h"

namespace {

TEST(ImageFormats, DetectionOrderAndListPositions) {
  struct Row {
    ImageType type;
    int32_t listPosition;
  };
  // Formats with a clear signature first, the weak ones (TGA, PCX, WBMP) after them, the
  // JPEG 2000 family last; formats added later follow.
  const Row seed[] = {
      {kImageNone, 0}, {kImageBmp, 1},  {kImageJpg, 3},  {kImageIco, 5},  {kImageGif, 2},
      {kImagePng, 4},  {kImageTif, 6},  {kImageTga, 7},  {kImagePcx, 8},  {kImageWbmp, 12},
      {kImageWmf, 14}, {kImageJp2, 13}, {kImageJpc, 9},  {kImagePgx, 10}, {kImagePnm, 11},
      {kImageRas, ImageFormat::kNotListed},
  };
  const auto table = ImageFormats();
  ASSERT_GE(table.size(), std::size(seed));
  for (size_t i = 0; i < std::size(seed); ++i) {
    EXPECT_EQ(table[i].typeCode, seed[i].type) << i;
    EXPECT_EQ(table[i].listPosition, seed[i].listPosition) << i;
  }
}

// What the list, the command line and Load rely on, for every entry present or added.
TEST(ImageFormats, EntriesAreComplete) {
  std::set<uint32_t> types;
  std::set<int32_t> positions;
  std::set<std::wstring> cliNames;
  for (const ImageFormat& format : ImageFormats()) {
    const std::string at = format.name;
    EXPECT_TRUE(types.insert(format.typeCode).second) << at;
    EXPECT_FALSE(format.name.empty()) << at;
    EXPECT_EQ(format.read != nullptr, format.signature != nullptr) << at;
    EXPECT_EQ(format.write != nullptr, !format.writableDepths.Empty()) << at;
    // Save matches the profile to what the writer stores.
    EXPECT_EQ(format.carriesProfile, format.storedPixels != nullptr) << at;
    if (format.listPosition == ImageFormat::kNotListed) continue;
    EXPECT_TRUE(positions.insert(format.listPosition).second) << at;
    EXPECT_TRUE(cliNames.insert(format.cliName).second) << at;
    EXPECT_FALSE(format.description.empty()) << at;
    EXPECT_EQ(format.extension.empty(), format.typeCode == kImageNone) << at;
  }
  // The positions are the stored Format values: 0 up to the last, with no gap.
  EXPECT_EQ(*positions.begin(), 0);
  EXPECT_EQ(*positions.rbegin(), static_cast<int32_t>(positions.size()) - 1);
  EXPECT_EQ(ImageFormats().front().typeCode, kImageNone);
}

// An ISO media box: its length, its type, then `contents`.
void AppendBox(std::vector<uint8_t>& out, const char (&type)[5], const std::vector<uint8_t>& contents) {
  const auto length = static_cast<uint32_t>(8 + contents.size());
  out.insert(out.end(), {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                         static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), contents.begin(), contents.end());
}

// The boxes of a HEIF file's header whose item properties state a 160 x 120 thumbnail, a
// 512 x 512 tile and the 4032 x 3024 grid of the picture, in that order.
std::vector<uint8_t> HeifHeaderOfAGrid() {
  const auto extent = [](uint32_t width, uint32_t height) {
    std::vector<uint8_t> box;
    AppendBox(box, "ispe", {0, 0, 0, 0, static_cast<uint8_t>(width >> 24), static_cast<uint8_t>(width >> 16),
                            static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width),
                            static_cast<uint8_t>(height >> 24), static_cast<uint8_t>(height >> 16),
                            static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height)});
    return box;
  };
  std::vector<uint8_t> properties;
  for (const auto& box : {extent(160, 120), extent(512, 512), extent(4032, 3024)}) {
    properties.insert(properties.end(), box.begin(), box.end());
  }
  std::vector<uint8_t> container, itemProperties, meta{0, 0, 0, 0}, file;
  AppendBox(container, "ipco", properties);
  AppendBox(itemProperties, "iprp", container);
  AppendBox(meta, "hdlr", {0, 0, 0, 0, 0, 0, 0, 0, 'p', 'i', 'c', 't', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  meta.insert(meta.end(), itemProperties.begin(), itemProperties.end());
  AppendBox(file, "ftyp", {'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'});
  AppendBox(file, "meta", meta);
  AppendBox(file, "mdat", {});
  return file;
}

// What converting a file will take is judged from the size its header states, before
// the file is decoded: the first kilobyte of each kind of file we write tells it (or
// the header where the format keeps it: a TIFF's directory follows its strips), and of
// HEIF files (which we only read) the largest picture their items state.
TEST(ImageFormats, ProbesTellTheSizeFromTheFirstBytes) {
  TempFolder temp;
  int probed = 0;
  for (const ImageFormat& format : ImageFormats()) {
    if (format.probeSize == nullptr || format.write == nullptr) continue;
    ++probed;
    // Within the 255 pixels of WBMP and ICO, at a depth the writer takes.
    constexpr uint32_t kWidth = 250;
    constexpr uint32_t kHeight = 200;
    CxImage picture = format.writableDepths.Contains(24) ? codectest::Gradient24(kWidth, kHeight)
                      : format.writableDepths.Contains(8)
                          ? codectest::Grey8(kWidth, kHeight)
                          : codectest::PalettePicture(kWidth, kHeight, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}}, 2);
    const std::wstring path = temp / (L"probe" + format.extension);
    ASSERT_TRUE(picture.Save(path, format.typeCode)) << format.name;
    const codecs::OutputBytes file = codectest::ReadBytes(path);
    const FileHead whole(file);
    const FileHead head(std::span<const uint8_t>(file).first(std::min<size_t>(file.size(), 1024)), file.size(),
                        [&whole](uint64_t offset, std::span<uint8_t> into) {
                          std::vector<uint8_t> bytes;
                          if (!whole.Read(offset, into.size(), bytes)) return false;
                          std::copy(bytes.begin(), bytes.end(), into.begin());
                          return true;
                        });
    const ProbedPicture found = ProbePicture(head);
    EXPECT_EQ(found.type, format.typeCode) << format.name;
    EXPECT_TRUE(found.stated) << format.name;
    EXPECT_EQ(found.width, kWidth) << format.name;
    EXPECT_EQ(found.height, kHeight) << format.name;
  }
  EXPECT_GE(probed, 15);

  // TIFF in either byte order and either form, its width a short number or (above 65535)
  // a long one.
  struct TiffCase {
    const char* mode;  // libtiff's: big-endian, BigTIFF
    uint32_t width;
  };
  for (const TiffCase& c : {TiffCase{"wb", 3000}, TiffCase{"wl8", 70000}, TiffCase{"wb8", 3000}, TiffCase{"wb", 70000}}) {
    const std::wstring path = temp / L"probe-order.tif";
    TIFF* tiff = TIFFOpen(platform::ToUtf8(path).c_str(), c.mode);
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, c.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    std::vector<uint8_t> row(c.width, 7);
    for (uint32_t y = 0; y < 2; ++y) ASSERT_GE(TIFFWriteScanline(tiff, row.data(), y, 0), 0);
    TIFFClose(tiff);
    const codecs::OutputBytes file = codectest::ReadBytes(path);
    const ProbedPicture found = ProbePicture(file);
    EXPECT_TRUE(found.stated) << c.mode;
    EXPECT_EQ(found.width, c.width) << c.mode;
    EXPECT_EQ(found.height, 2u) << c.mode;
  }

  // The 48 x 32 photo is a grid of one 64 x 64 tile, which libheif decodes whole.
  const ProbedPicture photo = ProbePicture(codectest::ReadBytes(TestDataFile(L"imaging/photo.heic")));
  EXPECT_EQ(photo.type, kImageHeif);
  EXPECT_EQ(photo.width, 64u);
  EXPECT_EQ(photo.height, 64u);
  const ProbedPicture grid = ProbePicture(HeifHeaderOfAGrid());
  EXPECT_EQ(grid.type, kImageHeif);
  EXPECT_EQ(grid.width, 4032u);
  EXPECT_EQ(grid.height, 3024u);
  // The photo's grid put together at 6000 x 4000 (16-bit sizes in its item data): libheif
  // allocates that canvas, whatever the extents of the items say.
  std::vector<uint8_t> canvas = codectest::ReadBytes(TestDataFile(L"imaging/photo.heic"));
  const std::string_view boxes(reinterpret_cast<const char*>(canvas.data()), canvas.size());
  const size_t gridSize = boxes.find("idat") + 4 + 4;  // after version, flags, rows and columns
  const uint8_t sizes[] = {6000 >> 8, 6000 & 0xFF, 4000 >> 8, 4000 & 0xFF};
  std::copy(std::begin(sizes), std::end(sizes), canvas.begin() + static_cast<std::ptrdiff_t>(gridSize));
  const ProbedPicture put = ProbePicture(canvas);
  EXPECT_EQ(put.width, 6000u);
  EXPECT_EQ(put.height, 4000u);

  // Bytes of no format state no size.
  const uint8_t text[] = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  const ProbedPicture none = ProbePicture(std::span<const uint8_t>(text));
  EXPECT_EQ(none.type, kImageNone);
  EXPECT_EQ(none.width, 0u);
}

TEST(ImageFormats, DepthRulesAndSizeLimits) {
  struct Row {
    ImageType type;
    int32_t fromKeep, from4, from24;  // effective depth for requests 0, 4 and 24
    int32_t largestSide;
  };
  const Row rows[] = {
      {kImageBmp, 0, 4, 24, 0},   {kImageGif, 0, 4, 8, 0},    {kImageJpg, 24, 24, 24, 0},
      {kImagePng, 0, 4, 24, 0},   {kImageIco, 0, 4, 24, 255}, {kImageTif, 0, 4, 24, 0},
      {kImageTga, 5, 5, 24, 0},   {kImagePcx, 0, 4, 24, 0},   {kImageWbmp, 1, 1, 1, 255},
      {kImageWmf, 0, 4, 24, 0},   {kImageJp2, 24, 24, 24, 0}, {kImageJpc, 24, 24, 24, 0},
      {kImagePgx, 16, 16, 16, 0}, {kImagePnm, 24, 24, 24, 0}, {kImageRas, 0, 4, 24, 0},
      {kImageAvif, 24, 24, 24, 32768}, {kImageJxl, 0, 4, 24, 0},
  };
  for (const Row& row : rows) {
    const ImageFormat& format = ImageFormatOf(row.type);
    ASSERT_EQ(format.typeCode, row.type);
    EXPECT_EQ(EffectiveDepth(format.depthRule, 0), row.fromKeep) << format.name;
    EXPECT_EQ(EffectiveDepth(format.depthRule, 4), row.from4) << format.name;
    EXPECT_EQ(EffectiveDepth(format.depthRule, 24), row.from24) << format.name;
    EXPECT_EQ(format.largestSide, row.largestSide) << format.name;
  }
  EXPECT_EQ(ImageFormatOf(99).typeCode, kImageNone);
}

// A reader that decodes a file must also recognise it: else Load would skip it. Every
// file written in one format is offered to every reader of the table.
TEST(ImageFormats, EveryReaderRecognisesWhatItDecodes) {
  const CxImage colour = codectest::Gradient24(12, 9);
  const CxImage grey = codectest::Grey8(12, 9);
  const CxImage blackAndWhite = codectest::PalettePicture(12, 9, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}}, 2);
  for (const ImageFormat& writer : ImageFormats()) {
    if (writer.write == nullptr) continue;
    const CxImage& picture = writer.writableDepths.Contains(24)  ? colour
                             : writer.writableDepths.Contains(8) ? grey
                                                                 : blackAndWhite;
    codecs::OutputBytes bytes;
    std::string error;
    ASSERT_TRUE(writer.write(picture, {}, bytes, error)) << writer.name << ": " << error;
    bool ownReaderDecodes = false;
    for (const ImageFormat& reader : ImageFormats()) {
      if (reader.read == nullptr) continue;
      CxImage decoded;
      if (!reader.read(bytes, decoded)) continue;
      EXPECT_TRUE(reader.signature(bytes)) << reader.name << " decodes a " << writer.name << " file";
      ownReaderDecodes |= &reader == &writer;
    }
    EXPECT_TRUE(ownReaderDecodes) << writer.name;
  }
}

}  // namespace

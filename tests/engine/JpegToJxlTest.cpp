// JPEG sources written as JPEG XL from their DCT data: what each metadata choice takes out
// of the JPEG stream (djxl gives back the rest), photos stored on their side, and that
// no pixel is decoded on the way unless the pixels change.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "../imaging/CodecTestSupport.h"
#include "EngineTestSupport.h"
#include "OutsideTools.h"
#include "TempFolder.h"
#include "TestData.h"
#include "OneFileConversion.h"
#include "engine/ConvertOneFile.h"
#include "imaging/formats/Codecs.h"
#include "imaging/formats/jpeg/JpegHeader.h"
#include "imaging/formats/jpeg/JpegSegments.h"
#include "imaging/metadata/IptcRecords.h"
#include "platform/Files.h"
#include "platform/Strings.h"

namespace {

constexpr int kJxlFormat = 17;  // position in the format list
constexpr int kPercentage = 1;  // position in the resize list

// What a tool prints on its standard output; empty when it fails (always in Windows
// builds, which have none of the tools).
std::string ToolOutput(const std::string& command) {
  std::string output;
#ifdef _WIN32
  (void)command;
#else
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 4096> buffer{};
  while (const size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), read);
  if (pclose(pipe) != 0) output.clear();
#endif
  return output;
}

// The latitude exiftool reads in a file; empty when it finds none.
std::string ExiftoolLatitude(const std::wstring& path) {
  return ToolOutput("exiftool -n -s3 -GPSLatitude " + Quoted(path));
}

std::string Little16(uint16_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }
std::string Little32(uint32_t value) { return Little16(value & 0xFFFF) + Little16(value >> 16); }

std::string IfdEntry(uint16_t tag, uint16_t type, uint32_t count, const std::string& value) {
  return Little16(tag) + Little16(type) + Little32(count) + value;
}

// An EXIF block our reader refuses: IFD0 comes last and lacks the four bytes of its
// next-directory link. Its GPS directory before it stands whole, and exiftool reads it.
std::string ExifWithUnlinkedIfd0() {
  constexpr uint32_t kGpsAt = 8;
  constexpr uint32_t kLatitudeAt = kGpsAt + 2 + 2 * 12 + 4;
  constexpr uint32_t kIfd0At = kLatitudeAt + 3 * 8;
  std::string exif = "II" + Little16(42) + Little32(kIfd0At);
  exif += Little16(2) + IfdEntry(1, 2, 2, std::string("N\0\0\0", 4)) + IfdEntry(2, 5, 3, Little32(kLatitudeAt)) +
          Little32(0);
  exif += Little32(48) + Little32(1) + Little32(51) + Little32(1) + Little32(3024) + Little32(100);
  exif += Little16(2) + IfdEntry(0x010F, 2, 4, std::string("Ada\0", 4)) + IfdEntry(0x8825, 4, 1, Little32(kGpsAt));
  return exif;
}

std::string Segment(uint8_t marker, const std::string& data) {
  const size_t length = data.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                     static_cast<char>(length & 0xFF)} +
         data;
}

constexpr char kXmp[] =
    "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
    "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about=''"
    " xmlns:exif='http://ns.adobe.com/exif/1.0/' xmlns:dc='http://purl.org/dc/elements/1.1/'"
    " exif:GPSLatitude='48,51.504N' exif:GPSLongitude='2,17.4E'><dc:creator><rdf:Seq><rdf:li>Ada Example</rdf:li>"
    "</rdf:Seq></dc:creator></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";

// A photo's JPEG with the refused EXIF block, a comment and a segment nothing reads
// around its coded picture, and data after its end, as phones append videos and further
// pictures; with `xmpAndIptc`, also XMP and IPTC that say where it was taken.
struct SegmentedPhoto {
  std::string head;     // start of image and JFIF header
  std::string picture;  // the coded picture, to the end of image
  std::string file;     // head, the metadata segments, picture and trailing data
};

SegmentedPhoto MakeSegmentedPhoto(bool xmpAndIptc) {
  const codecs::OutputBytes encoded = codectest::Encode(codecs::EncodeJpeg, MakePhoto(64, 48));
  const std::string plain(encoded.begin(), encoded.end());
  const size_t jfifEnd = 4 + (size_t{static_cast<uint8_t>(plain[4])} << 8 | static_cast<uint8_t>(plain[5]));
  SegmentedPhoto photo;
  photo.head = plain.substr(0, jfifEnd);
  photo.picture = plain.substr(jfifEnd);
  photo.file = photo.head + Segment(0xE1, std::string("Exif\0\0", 6) + ExifWithUnlinkedIfd0());
  if (xmpAndIptc) {
    const std::string iptc = "\x1C\x02\x5A" + std::string("\x00\x05", 2) + "Paris" + "\x1C\x02\x78" +
                             std::string("\x00\x09", 2) + "A caption";
    const std::vector<uint8_t> resource =
        imaging::PhotoshopIptcResource(std::vector<uint8_t>(iptc.begin(), iptc.end()));
    photo.file += Segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29) + kXmp) +
                  Segment(0xED, std::string("Photoshop 3.0\0", 14) + std::string(resource.begin(), resource.end()));
  }
  photo.file += Segment(0xFE, "Taken at home") + Segment(0xE3, "Meta\0 of another kind") + photo.picture +
                "trailing video";
  return photo;
}

class JpegToJxlTest : public OneFileConversionTest {
 protected:
  void SetUp() override {
    OneFileConversionTest::SetUp();
    options.format = kJxlFormat;
    options.overwriteExistingFile = true;
  }

  // The JPEG djxl rebuilds from the last output; false when it cannot.
  bool Rebuild(std::string& jpeg) {
    const std::wstring rebuilt = folder / L"rebuilt.jpg";
    if (!RunQuietly("djxl " + Quoted(outcome.outputPath) + " " + Quoted(rebuilt))) return false;
    jpeg = FileBytes(rebuilt);
    return true;
  }

  // The last output as djxl shows it.
  CxImage ShownByDjxl() {
    const std::wstring shown = folder / L"shown.png";
    EXPECT_TRUE(RunQuietly("djxl " + Quoted(outcome.outputPath) + " " + Quoted(shown)));
    return LoadPicture(shown);
  }

  const bool djxl = RunQuietly("djxl --version");
};

// Each choice keeps the DCT data; what it removes is gone from the JPEG XL file and from
// the JPEG djxl gives back, the EXIF block our reader refuses included: its GPS
// directory is still readable to others, so it never passes whole.
TEST_F(JpegToJxlTest, TheMetadataChoiceTakesItsPartOutOfTheJpegData) {
  const bool exiftool = RunQuietly("exiftool -ver");
  for (const bool xmpAndIptc : {false, true}) {
    SCOPED_TRACE(xmpAndIptc ? "with XMP and IPTC" : "EXIF alone");
    const SegmentedPhoto photo = MakeSegmentedPhoto(xmpAndIptc);
    WriteText(source + L"/photo.jpg", photo.file);
    if (exiftool) {
      ASSERT_FALSE(ExiftoolLatitude(source + L"/photo.jpg").empty()) << "exiftool reads no GPS here";
    }
    for (const MetadataChoice choice : {kMetadataRemoveAll, kMetadataRemoveLocation}) {
      SCOPED_TRACE(choice);
      options.metadata = choice;
      ASSERT_TRUE(Convert(L"photo.jpg")) << outcome.reason;
      EXPECT_EQ(outcome.jpegToJxl, JpegToJxl::Recompressed);
      const PictureMetadata carried = LoadPicture(outcome.outputPath).GetMetadata();
      EXPECT_TRUE(carried.exif.empty());
      EXPECT_EQ(std::string(carried.xmp.begin(), carried.xmp.end()).find("GPS"), std::string::npos);
      if (!djxl) continue;
      std::string rebuilt;
      ASSERT_TRUE(Rebuild(rebuilt)) << "djxl cannot rebuild the JPEG";
      if (exiftool) {
        EXPECT_EQ(ExiftoolLatitude(folder / L"rebuilt.jpg"), "");
      }
      if (choice == kMetadataRemoveAll || !xmpAndIptc) {
        EXPECT_EQ(rebuilt, photo.head + photo.picture);
        continue;
      }
      // Without the location: XMP and IPTC less their places; the EXIF block, the
      // comment, the unknown segment and the trailing data are gone.
      const PictureMetadata kept = LoadPicture(folder / L"rebuilt.jpg").GetMetadata();
      const std::string xmp(kept.xmp.begin(), kept.xmp.end());
      const std::string iptc(kept.iptc.begin(), kept.iptc.end());
      EXPECT_TRUE(kept.exif.empty());
      EXPECT_NE(xmp.find("Ada Example"), std::string::npos);
      EXPECT_EQ(xmp.find("GPS"), std::string::npos);
      EXPECT_NE(iptc.find("A caption"), std::string::npos);
      EXPECT_EQ(iptc.find("Paris"), std::string::npos);
      for (const char* gone : {"Taken at home", "of another kind", "trailing video"}) {
        EXPECT_EQ(rebuilt.find(gone), std::string::npos) << gone;
      }
      EXPECT_NE(rebuilt.find(photo.picture), std::string::npos);
    }
  }
}

// The stream handed to libjxl without metadata keeps what decoding needs (JFIF, the
// colour profile's chunks, Adobe's transform) and the coded picture byte for byte; a
// file cut short is not rebuilt at all, so it never goes on as its DCT data.
TEST(JpegWithMetadata, KeepsWhatDecodingNeedsAndRefusesAFileCutShort) {
  const SegmentedPhoto photo = MakeSegmentedPhoto(true);
  const std::string needed = Segment(0xE2, std::string("ICC_PROFILE\0\x01\x01", 14) + "profile bytes") +
                             Segment(0xEE, std::string("Adobe\0\x64\0\0\0\0\x01", 12));
  const std::string file = photo.file.substr(0, photo.head.size()) + needed + photo.file.substr(photo.head.size());
  const auto bytes = [](const std::string& text) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  };
  const std::optional<std::vector<uint8_t>> rebuilt = codecs::JpegWithMetadata(bytes(file), PictureMetadata{});
  ASSERT_TRUE(rebuilt.has_value());
  EXPECT_EQ(std::string(rebuilt->begin(), rebuilt->end()), photo.head + needed + photo.picture);
  const std::string cut = photo.head + photo.picture.substr(0, photo.picture.size() - 40);
  EXPECT_FALSE(codecs::JpegWithMetadata(bytes(cut), PictureMetadata{}).has_value());
}

// Keeping everything hands libjxl the file as it stands, so the output is what libjxl
// makes of it and djxl gives back the very file.
TEST_F(JpegToJxlTest, KeepingAllMetadataRecompressesTheFileAsItStands) {
  const SegmentedPhoto photo = MakeSegmentedPhoto(true);
  WriteText(source + L"/photo.jpg", photo.file);
  ASSERT_TRUE(Convert(L"photo.jpg")) << outcome.reason;
  EXPECT_EQ(outcome.jpegToJxl, JpegToJxl::Recompressed);
  const codecs::FileBytes file(reinterpret_cast<const uint8_t*>(photo.file.data()), photo.file.size());
  codecs::OutputBytes expected;
  std::string error;
  ASSERT_TRUE(codecs::RecompressJpegAsJxl(file, codecs::JpegHeader{}, expected, error)) << error;
  EXPECT_EQ(FileBytes(outcome.outputPath), std::string(expected.begin(), expected.end()));
  std::string rebuilt;
  if (djxl && Rebuild(rebuilt)) {
    EXPECT_EQ(rebuilt, photo.file);
  }
}

// A phone photo stored on its side (orientation 6, 64 x 48 stored) goes as its DCT data
// under every choice and shows upright, also where its EXIF block went; with everything
// kept djxl rebuilds it bit for bit.
TEST_F(JpegToJxlTest, PhotosStoredOnTheirSideGoLosslesslyAndShowUpright) {
  WriteText(source + L"/phone.jpg", FileBytes(TestDataFile(L"imaging/metadata/phone.jpg")));
  const CxImage upright = LoadPicture(source + L"/phone.jpg");
  ASSERT_EQ(upright.GetWidth(), 48u);
  // libjxl and libjpeg decode the same DCT data a little apart (17 here); a picture
  // turned the wrong way differs by nearly 255.
  constexpr int kDecoderAgreement = 24;
  for (const MetadataChoice choice : {kMetadataKeepAll, kMetadataRemoveLocation, kMetadataRemoveAll}) {
    SCOPED_TRACE(choice);
    options.metadata = choice;
    ASSERT_TRUE(Convert(L"phone.jpg")) << outcome.reason;
    EXPECT_EQ(outcome.jpegToJxl, JpegToJxl::Recompressed);
    const CxImage shown = LoadPicture(outcome.outputPath);
    ASSERT_EQ(shown.GetWidth(), 48u);
    ASSERT_EQ(shown.GetHeight(), 64u);
    EXPECT_LE(codectest::MaxColourDifference(shown, upright), kDecoderAgreement);
    if (!djxl) continue;
    const CxImage byDjxl = ShownByDjxl();
    ASSERT_EQ(byDjxl.GetWidth(), 48u);
    EXPECT_LE(codectest::MaxColourDifference(byDjxl, upright), kDecoderAgreement);
    std::string rebuilt;
    ASSERT_TRUE(Rebuild(rebuilt)) << "djxl cannot rebuild the JPEG";
    if (choice == kMetadataKeepAll) {
      EXPECT_EQ(rebuilt, FileBytes(source + L"/phone.jpg"));
    }
  }
}

// The JPEG reader's count of pictures decoded shows which conversions decode: none that
// go as DCT data or whose output stays; once, and only once, one whose pixels change or
// that libjxl refuses.
TEST_F(JpegToJxlTest, NoPixelIsDecodedUnlessThePixelsAreEncoded) {
  const auto write = [&](const wchar_t* name, const codecs::OutputBytes& bytes) {
    WriteText(source + L"/" + name, std::string(bytes.begin(), bytes.end()));
  };
  WritePicture(source + L"/plain.jpg", MakePhoto(64, 48), kImageJpg);
  WriteText(source + L"/segmented.jpg", MakeSegmentedPhoto(true).file);
  write(L"cmyk.jpg", codectest::FlatLibjpegFile({10, 20, 30, 40}));
  write(L"luma-4x1.jpg", codectest::FlatLibjpegFile({200, 100, 50}, 4));  // no JPEG XL subsampling
  struct Case {
    const wchar_t* file;
    MetadataChoice metadata;
    bool resized;
    JpegToJxl expected;
    uint64_t decodes;
  };
  for (const Case& c : {Case{L"plain.jpg", kMetadataKeepAll, false, JpegToJxl::Recompressed, 0},
                        Case{L"segmented.jpg", kMetadataRemoveLocation, false, JpegToJxl::Recompressed, 0},
                        Case{L"segmented.jpg", kMetadataRemoveAll, false, JpegToJxl::Recompressed, 0},
                        Case{L"plain.jpg", kMetadataKeepAll, true, JpegToJxl::PixelsEncoded, 1},
                        Case{L"cmyk.jpg", kMetadataKeepAll, false, JpegToJxl::PixelsEncoded, 1},
                        Case{L"luma-4x1.jpg", kMetadataKeepAll, false, JpegToJxl::PixelsEncoded, 1}}) {
    SCOPED_TRACE(platform::ToUtf8(c.file));
    options.metadata = c.metadata;
    options.resizeType = c.resized ? kPercentage : 0;
    options.percentage = 50;
    const uint64_t before = codecs::JpegPixelDecodes();
    ASSERT_TRUE(Convert(c.file)) << outcome.reason;
    EXPECT_EQ(outcome.jpegToJxl, c.expected);
    EXPECT_EQ(codecs::JpegPixelDecodes() - before, c.decodes);
    EXPECT_EQ(LoadPicture(outcome.outputPath).GetType(), kImageJxl);
  }
  // Nor when its output exists and stays.
  options.overwriteExistingFile = false;
  options.resizeType = 0;
  const uint64_t before = codecs::JpegPixelDecodes();
  EXPECT_FALSE(Convert(L"plain.jpg"));
  EXPECT_EQ(outcome.result, FileOutcome::SkippedExisting);
  EXPECT_EQ(codecs::JpegPixelDecodes() - before, 0u);
}

// Names show the depth the JPEG decodes to, read from its header.
TEST_F(JpegToJxlTest, NamesSeeTheDepthOfTheUndecodedJpeg) {
  WritePicture(source + L"/colour.jpg", MakePhoto(32, 32), kImageJpg);
  WritePicture(source + L"/grey.jpg", codectest::Grey8(32, 32), kImageJpg);
  nameTemplate = NameTemplate(L"{name}-{bpp}.{ext}");
  for (const auto& [file, name] : {std::pair{L"colour.jpg", L"colour-24.jxl"}, std::pair{L"grey.jpg", L"grey-8.jxl"}}) {
    ASSERT_TRUE(Convert(file)) << outcome.reason;
    EXPECT_EQ(outcome.jpegToJxl, JpegToJxl::Recompressed);
    EXPECT_TRUE(outcome.outputPath.ends_with(std::wstring(L"/") + name)) << platform::ToUtf8(outcome.outputPath);
  }
}

}  // namespace

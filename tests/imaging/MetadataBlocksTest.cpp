// The metadata blocks on their way from a source file to a written one: what is patched,
// what is cut, what "remove location" leaves, and that damaged blocks neither crash nor
// travel on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "ExifBlockBuilder.h"
#include "TestData.h"
#include "imaging/picture/CxImage.h"
#include "imaging/formats/EncodeExtras.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/metadata/ExifBlock.h"
#include "imaging/metadata/ExifForOutput.h"
#include "imaging/metadata/IptcRecords.h"
#include "imaging/metadata/MetadataBlocks.h"
#include "imaging/metadata/XmpForOutput.h"
#include "platform/FolderListing.h"
#include "platform/Strings.h"

namespace {

using imaging::ExifBlock;
using Bytes = std::vector<uint8_t>;

// EXIF tag numbers. Orientation is looked up in IFD0, the maker note and the two pixel sizes in
// the Exif directory.
constexpr uint16_t kOrientation = 274;
constexpr uint16_t kMakerNote = 37500;
constexpr uint16_t kPixelX = 40962;
constexpr uint16_t kPixelY = 40963;

// Loads the photo anew on each call, so a test may damage its copy and compare with a fresh one. A
// function that returns a value cannot use ASSERT_TRUE, so a failed load is reported here and the
// caller still runs on.
PictureMetadata PhoneMetadata() {
  CxImage phone;
  EXPECT_TRUE(phone.Load(codectest::DataFile(L"metadata/phone.jpg")));
  return phone.GetMetadata();
}

// The entry holds an offset into the block, not the number itself, so bytes must be the same block
// that was parsed. A missing tag gives 0xFFFFFFFF, which none of the expected values equals.
uint32_t Value(const ExifBlock& block, const Bytes& bytes, const imaging::ExifIfd& ifd, uint16_t tag) {
  const imaging::ExifEntry* entry = ifd.Find(tag);
  if (entry == nullptr) return 0xFFFFFFFF;
  // Whatever is not a SHORT is read as its first four bytes: the whole of a LONG, but only the
  // numerator of a RATIONAL.
  return entry->type == imaging::kExifShort ? block.Read16(bytes, entry->value) : block.Read32(bytes, entry->value);
}

// The raw bytes of a value, with no regard to its type. A missing tag gives an empty result, so
// two blocks that both lack the tag compare equal; check for the tag first where that matters.
Bytes ValueBytes(const Bytes& bytes, const imaging::ExifIfd& ifd, uint16_t tag) {
  const imaging::ExifEntry* entry = ifd.Find(tag);
  if (entry == nullptr) return {};
  return {bytes.begin() + static_cast<std::ptrdiff_t>(entry->value),
          bytes.begin() + static_cast<std::ptrdiff_t>(entry->value + entry->valueSize)};
}

// Compares bytes without the string's closing zero, so the needle is also found inside longer
// text.
bool Contains(const Bytes& haystack, const std::string& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

TEST(ExifForOutput, DescribesTheWrittenPictureAndKeepsTheMakerNoteWhereItWas) {
  const Bytes source = PhoneMetadata().exif;
  const auto before = ExifBlock::Parse(source);
  // The source must have all of these directories, or finding them absent or unchanged later would
  // prove nothing.
  ASSERT_TRUE(before && before->Exif() && before->Gps() && before->Ifd1());
  ASSERT_EQ(Value(*before, source, before->Ifd0(), kOrientation), 6u);

  // Width, height, then horizontal and vertical resolution; all four differ, so a mixed-up pair
  // shows. The last argument keeps the location.
  const Bytes written = imaging::ExifForOutput(source, {70000, 64, 300, 150}, true);
  const auto after = ExifBlock::Parse(written);
  ASSERT_TRUE(after && after->Exif() && after->Gps());
  // The source says 6, so a 1 here can only come from patching.
  EXPECT_EQ(Value(*after, written, after->Ifd0(), kOrientation), 1u);
  // 70000 does not fit the SHORT the source used: the entry becomes a LONG.
  EXPECT_EQ(Value(*after, written, *after->Exif(), kPixelX), 70000u);
  // 64 fits either type, and Value reads both, so this does not fix which one is written.
  EXPECT_EQ(Value(*after, written, *after->Exif(), kPixelY), 64u);
  EXPECT_EQ(Value(*after, written, after->Ifd0(), 282), 300u);  // numerator of XResolution
  EXPECT_EQ(Value(*after, written, after->Ifd0(), 283), 150u);
  // The thumbnail closes the block that exiftool writes: directory and picture are gone.
  EXPECT_FALSE(after->Ifd1());
  // Unlinking IFD1 alone would leave the size as it was; this demands that more than 291 bytes are
  // really cut off.
  EXPECT_LT(written.size(), source.size() - 291);
  // The maker note: same bytes at the same offset, so offsets inside it still hold.
  ASSERT_NE(after->Exif()->Find(kMakerNote), nullptr);
  // Compares the two offsets; the next line compares the contents.
  EXPECT_EQ(after->Exif()->Find(kMakerNote)->value, before->Exif()->Find(kMakerNote)->value);
  EXPECT_EQ(ValueBytes(written, *after->Exif(), kMakerNote), ValueBytes(source, *before->Exif(), kMakerNote));
}

TEST(ExifForOutput, WithoutLocationTheGpsDirectoryIsUnlinkedAndCleared) {
  const Bytes source = PhoneMetadata().exif;
  const auto before = ExifBlock::Parse(source);
  ASSERT_TRUE(before && before->Gps());
  // Taken from the source so that the written block can be searched for the coordinates
  // themselves. Three rationals of two 4-byte numbers each make the 24 bytes.
  const Bytes latitude = ValueBytes(source, *before->Gps(), 2);
  ASSERT_EQ(latitude.size(), 24u);

  const Bytes written = imaging::ExifForOutput(source, {48, 64, 72, 72}, false);
  const auto after = ExifBlock::Parse(written);
  ASSERT_TRUE(after && after->Exif());
  EXPECT_FALSE(after->Gps());
  EXPECT_EQ(after->Ifd0().Find(imaging::kExifTagGpsIfd), nullptr);
  // Exactly one entry fewer: the GPS link goes, and patching neither adds entries to IFD0 nor
  // drops others.
  EXPECT_EQ(after->Ifd0().entries.size(), before->Ifd0().entries.size() - 1);
  // Searches the whole block, because a directory that is merely unlinked would still carry the
  // position in its bytes.
  EXPECT_EQ(std::search(written.begin(), written.end(), latitude.begin(), latitude.end()), written.end());
  EXPECT_EQ(ValueBytes(written, after->Ifd0(), 271), ValueBytes(source, before->Ifd0(), 271));  // Make
  EXPECT_EQ(ValueBytes(written, *after->Exif(), kMakerNote), ValueBytes(source, *before->Exif(), kMakerNote));
}

// Little-endian TIFF header with IFD0 at 8 and the given bytes after it.
Bytes Tiff(std::initializer_list<uint8_t> rest) {
  // II for little-endian, the TIFF number 42, then the 4-byte offset 8, which is the end of this
  // header. So rest has to begin with IFD0's two-byte entry count.
  Bytes bytes{'I', 'I', 42, 0, 8, 0, 0, 0};
  bytes.insert(bytes.end(), rest);
  return bytes;
}

// EXIF blocks the fuzzer made (tests/data/fuzz/metadata, each after the byte 0 that chose
// the EXIF parser): GPS directories inside IFD0, a broken GPS link before a working one.
// Without location, what is written still reads, with no GPS directory left.
TEST(ExifForOutput, DamagedLayoutsLoseTheirLocationToo) {
  const std::wstring folder = TestDataFile(L"fuzz/metadata");
  std::vector<platform::FolderEntry> entries;
  ASSERT_TRUE(platform::ListFolder(folder, entries));
  // Each file in the folder is a case of its own, and its block must be one that Parse accepts.
  for (const platform::FolderEntry& entry : entries) {
    if (entry.isFolder) continue;
    SCOPED_TRACE(platform::ToUtf8(entry.name));
    const Bytes file = codectest::ReadBytes(folder + L"/" + entry.name);
    // Stepping over the first byte below needs at least one byte to be there.
    ASSERT_FALSE(file.empty());
    const Bytes block(file.begin() + 1, file.end());
    ASSERT_TRUE(ExifBlock::Parse(block));
    // A width of 70000 does not fit a SHORT, so a damaged block with a SHORT width entry meets the
    // change to LONG as well as the removal.
    const auto written = ExifBlock::Parse(imaging::ExifForOutput(block, {70000, 3, 300, 300}, false));
    ASSERT_TRUE(written);
    EXPECT_FALSE(written->Gps());
    EXPECT_FALSE(written->Ifd1());
  }
}

// As many GPS links as IFD0 can hold, all to one GPS directory that is as full: every
// link goes and what they point to is cleared, in one pass over the block.
TEST(ExifForOutput, EveryGpsLinkOfAFullDirectoryGoes) {
  // The entry count of a directory is a 16-bit number, so this is its largest value.
  constexpr size_t kMostEntries = 65535;
  // The second argument of Link is the index of the target in the list given to LittleEndianBlock,
  // here the GPS directory. Clearing that directory again for every link would mean 65535 times
  // 65535 entries, over four billion steps.
  const exiftest::Directory ifd0(kMostEntries, exiftest::Link(imaging::kExifTagGpsIfd, 1));
  const exiftest::Directory gps(kMostEntries,
                                exiftest::Rationals(2, imaging::kExifRational, {{46, 1}, {12, 1}, {4417, 100}}));
  const Bytes block = exiftest::LittleEndianBlock({ifd0, gps});

  const Bytes written = imaging::ExifForOutput(block, {8, 8, 72, 72}, false);
  // The size stays the same: what is removed here is overwritten with zeros in place, not cut out.
  ASSERT_EQ(written.size(), block.size());
  const auto after = ExifBlock::Parse(written);
  ASSERT_TRUE(after);
  // IFD0 keeps its place with a count of zero, which still parses. The orientation, size and
  // resolution it never had are not added either.
  EXPECT_TRUE(after->Ifd0().entries.empty());
  EXPECT_FALSE(after->Gps());
  // Behind the header: an empty IFD0 and the cleared directory and values.
  EXPECT_TRUE(std::all_of(written.begin() + 8, written.end(), [](uint8_t byte) { return byte == 0; }));
}

// Links in the Exif directory and links that come after a broken one go too, and one
// that points at another directory clears nothing; the entries around them stay, values
// and all.
TEST(ExifForOutput, GpsLinksGoFromEveryDirectory) {
  using exiftest::Link;
  const exiftest::Entry latitude = exiftest::Rationals(2, imaging::kExifRational, {{48, 1}, {51, 1}, {3024, 100}});
  // A link stored as a SHORT with the value 1, an offset that would fall inside the header. It
  // stands before the working links, so a search that stops at the first GPS tag would miss them.
  const exiftest::Entry broken{imaging::kExifTagGpsIfd, imaging::kExifShort, 1, {1, 0}};
  // Directory 0 is IFD0, 1 is Exif, and 2 and 3 hold one latitude each. IFD0 has a GPS link to the
  // Exif directory, which must survive that, and one to directory 2; the link to directory 3 is in
  // Exif itself.
  const Bytes block = exiftest::LittleEndianBlock({
      {exiftest::Ascii(271, "Canon"), broken, Link(imaging::kExifTagExifIfd, 1), Link(imaging::kExifTagGpsIfd, 1),
       Link(imaging::kExifTagGpsIfd, 2)},
      {exiftest::Ascii(36867, "2024:05:17 14:03:21"), Link(imaging::kExifTagGpsIfd, 3)},
      {latitude},
      {latitude},
  });
  const Bytes written = imaging::ExifForOutput(block, {8, 8, 72, 72}, false);
  const auto after = ExifBlock::Parse(written);
  ASSERT_TRUE(after && after->Exif());
  // Of five entries the make and the Exif link remain; the broken link and both others under the
  // GPS tag are gone.
  ASSERT_EQ(after->Ifd0().entries.size(), 2u);
  // Six bytes do not fit the four an entry has for its value, so they lie elsewhere in the block
  // and the entry must still point at them after its neighbours went.
  EXPECT_EQ(ValueBytes(written, after->Ifd0(), 271), Bytes({'C', 'a', 'n', 'o', 'n', 0}));
  ASSERT_EQ(after->Exif()->entries.size(), 1u);
  EXPECT_TRUE(Contains(ValueBytes(written, *after->Exif(), 36867), "2024:05:17 14:03:21"));
  // Both directories hold the same bytes, so one search covers the two copies.
  EXPECT_EQ(std::search(written.begin(), written.end(), latitude.value.begin(), latitude.value.end()), written.end());
}

TEST(ExifBlock, HostileLayoutsAreBoundedAndNeverLoop) {
  struct Case {
    const char* what;
    Bytes block;
    bool readable;
  };
  // A block counts as readable when its header and IFD0 can be read, even if a link or value in it
  // leads nowhere. The fourth case claims 65535 entries of 12 bytes, 786420 in all, with two bytes
  // left.
  const Case cases[] = {
      {"too short", {'I', 'I', 42, 0}, false},
      {"no byte order", {'X', 'X', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
      {"IFD0 past the end", {'I', 'I', 42, 0, 0xF0, 0xFF, 0xFF, 0xFF}, false},
      {"more entries than bytes", Tiff({0xFF, 0xFF, 0, 0}), false},
      // One entry: Exif link (type LONG) pointing back at IFD0; next IFD is IFD0 again.
      {"directories that loop", Tiff({1, 0, 0x69, 0x87, 4, 0, 1, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0}), true},
      // One entry whose 0xFFFFFFFF values would lie far outside the block.
      {"values outside", Tiff({1, 0, 0x0F, 0x01, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}), true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const auto block = ExifBlock::Parse(test.block);
    EXPECT_EQ(block.has_value(), test.readable);
    // An unreadable block comes out empty instead of being copied through unpatched.
    const Bytes written = imaging::ExifForOutput(test.block, {1, 1, 72, 72}, false);
    EXPECT_EQ(written.empty(), !test.readable);
    if (block) {
      EXPECT_FALSE(block->Exif());  // IFD0 is not visited twice
      EXPECT_FALSE(block->Ifd1());
    }
  }
}

TEST(XmpForOutput, RemovesLocationInBothFormsWhateverThePrefix) {
  // The prefixes e, ps and t are not the customary exif, photoshop and tiff, so only the namespace
  // addresses tell what a name means. Location appears as attributes in both kinds of quotes, as
  // elements, as a nested list and as an empty element.
  const std::string packet =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description xmlns:e='http://ns.adobe.com/exif/1.0/' xmlns:ps='http://ns.adobe.com/photoshop/1.0/'"
      " xmlns:t='http://ns.adobe.com/tiff/1.0/' xmlns:dc='http://purl.org/dc/elements/1.1/'"
      " e:GPSLatitude='48,51.5N' ps:City=\"Paris\" t:Orientation='6' e:PixelXDimension='64' e:SubjectLocation='9'>"
      "<e:GPSLongitude>2,17.7E</e:GPSLongitude><ps:Country><rdf:Alt><rdf:li>France</rdf:li></rdf:Alt></ps:Country>"
      "<t:Orientation>6</t:Orientation><ps:Headline>Tower</ps:Headline><e:GPSAltitude/>"
      "<dc:creator><rdf:Seq><rdf:li>Ada</rdf:li></rdf:Seq></dc:creator>"
      "</rdf:Description></rdf:RDF></x:xmpmeta>";
  // Orientation goes from 6 to 1 in both its forms and the width from 64 to 48. A patched
  // attribute is written with double quotes, though the source had single ones.
  const auto kept = imaging::XmpForOutput(packet, {48, 64, 72, 72}, true);
  ASSERT_TRUE(kept);
  EXPECT_NE(kept->find("GPSLongitude"), std::string::npos);
  EXPECT_NE(kept->find("t:Orientation=\"1\""), std::string::npos);
  EXPECT_NE(kept->find("<t:Orientation>1</t:Orientation>"), std::string::npos);
  EXPECT_NE(kept->find("e:PixelXDimension=\"48\""), std::string::npos);

  const auto removed = imaging::XmpForOutput(packet, {48, 64, 72, 72}, false);
  ASSERT_TRUE(removed);
  for (const char* gone : {"GPS", "Paris", "France", "City", "Country"}) {
    EXPECT_EQ(removed->find(gone), std::string::npos) << gone;
  }
  // SubjectLocation is a point in the picture, not a place on earth, so its name must not get it
  // removed. It keeps its single quotes: attributes that are not patched stay as they were.
  for (const char* stays :
       {"<ps:Headline>Tower</ps:Headline>", "<rdf:li>Ada</rdf:li>", "e:SubjectLocation='9'", "</rdf:Description>"}) {
    EXPECT_NE(removed->find(stays), std::string::npos) << stays;
  }
  EXPECT_TRUE(imaging::XmpReadable(*removed));
}

std::string Packet(const wchar_t* name) {
  const Bytes bytes = codectest::ReadBytes(codectest::DataFile(std::wstring(L"metadata/xmp/") + name));
  return {bytes.begin(), bytes.end()};
}

// Packets as a drone, two phones and an IPTC editor write them: without location nothing
// of the place is left, whatever the namespace, and the rest stays.
TEST(XmpForOutput, RemovesThePlaceFromDronePhoneAndIptcPackets) {
  struct Case {
    const wchar_t* file;
    std::vector<const char*> place;
    std::vector<const char*> stays;
  };
  // Field names and their values are listed, so neither an emptied field nor a renamed one passes.
  // Near misses stay: AltitudeType beside AbsoluteAltitude, DateCreated beside City. CH and GE are
  // searched with their quotes or brackets, since two letters could turn up in other words.
  const Case cases[] = {
      {L"dji-drone.xmp",
       {"GpsLatitude", "46.2044", "GpsLongitude", "6.1431", "AbsoluteAltitude", "412.35", "RelativeAltitude",
        "GpsStatus", "GPSXYAccuracy", "GPSZAccuracy"},
       {"tiff:Make=\"DJI\"", "drone-dji:GimbalYawDegree=\"-12.30\"", "drone-dji:AltitudeType=\"RtkAlt\"",
        "xmp:CreateDate=\"2023-06-10\"", "xmlns:drone-dji=", "xmpMM:DocumentID="}},
      {L"android-phone.xmp",
       {"GPS", "37,25.4152N", "122,5.0833W", "WGS-84"},
       {"GCamera:MotionPhoto=\"1\"", "xmp:Rating=\"3\"", "Item:Semantic=\"MotionPhoto\"", "</Container:Directory>"}},
      {L"apple-phone.xmp",
       {"GPS", "48,51.504N", "Paris", "Ile-de-France", "France", "photoshop:City", "photoshop:State"},
       {"<tiff:Make>Apple</tiff:Make>", "<exif:DateTimeOriginal>2024-05-17T14:03:21</exif:DateTimeOriginal>",
        "<xmp:Rating>4</xmp:Rating>", "<photoshop:DateCreated>"}},
      {L"iptc-core.xmp",
       {"Geneva", "Switzerland", "Jet d'Eau", "Lake Geneva", "\"CH\"", ">CH<", "\"GE\"", ">GE<", "Europe", "Location",
        "GPS"},
       {"photoshop:Headline=\"Fountain at dusk\"", "The fountain", "<rdf:li>Ada Example</rdf:li>", "xmp:Rating=\"5\""}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(platform::ToUtf8(test.file));
    const std::string packet = Packet(test.file);
    ASSERT_FALSE(packet.empty());
    // Each place must be found when location is kept; otherwise a misspelt entry in the table
    // would pass as removed.
    const auto kept = imaging::XmpForOutput(packet, {8, 8, 72, 72}, true);
    const auto removed = imaging::XmpForOutput(packet, {8, 8, 72, 72}, false);
    ASSERT_TRUE(kept && removed);
    for (const char* place : test.place) {
      EXPECT_NE(kept->find(place), std::string::npos) << place;
      EXPECT_EQ(removed->find(place), std::string::npos) << place;
    }
    for (const char* stays : test.stays) EXPECT_NE(removed->find(stays), std::string::npos) << stays;
    EXPECT_TRUE(imaging::XmpReadable(*removed));
  }
}

TEST(XmpForOutput, DamagedMarkupIsNotCarried) {
  // In order: tags that cross, a quote left open, an element left open, an end without a start, a
  // value without quotes, a comment left open.
  for (const char* packet : {"<a><b></a>", "<a b='1>", "<a>", "</a>", "<a b=1></a>", "<!-- open"}) {
    EXPECT_FALSE(imaging::XmpReadable(packet)) << packet;
  }
}

TEST(IptcRecords, LocationDatasetsGoOthersStay) {
  // Each dataset is 0x1C, record, dataset number, a two-byte length with the high byte first, then
  // the data. With the top bit set, the length field says how many length bytes follow: 0x80 2
  // means two, and 0 6 gives the six letters of France.
  const Bytes records = {0x1C, 2, 25, 0, 5, 't', 'o', 'w', 'e', 'r',         // keywords
                         0x1C, 2, 90, 0, 5, 'P', 'a', 'r', 'i', 's',         // city
                         0x1C, 2, 101, 0x80, 2, 0, 6, 'F', 'r', 'a', 'n', 'c', 'e',  // country, long length form
                         0x1C, 2, 26, 0, 3, 'F', 'R', 'A',                   // content location code
                         0x1C, 2, 80, 0, 3, 'A', 'd', 'a', 0};                 // by-line, then padding
  ASSERT_TRUE(imaging::IptcReadable(records));
  const Bytes kept = imaging::IptcWithoutLocation(records);
  // The zero after the last dataset does not make the records unreadable, but it is not copied.
  EXPECT_EQ(kept, (Bytes{0x1C, 2, 25, 0, 5, 't', 'o', 'w', 'e', 'r', 0x1C, 2, 80, 0, 3, 'A', 'd', 'a'}));

  // Nine bytes claimed with one present, a long length of nine bytes with one present, and a start
  // that is not 0x1C.
  for (const Bytes& damaged : {Bytes{0x1C, 2, 25, 0, 9, 't'}, Bytes{0x1C, 2, 25, 0x80, 9, 0}, Bytes{'x', 0x1C}}) {
    EXPECT_FALSE(imaging::IptcReadable(damaged));
  }
  // Wrapping and unwrapping gives back every byte, the padding included.
  const Bytes resource = imaging::PhotoshopIptcResource(records);
  EXPECT_EQ(imaging::IptcFromPhotoshopResources(resource), records);
}

TEST(MetadataForOutput, PolicyAndFormatDecideWhichBlocksGo) {
  const PictureMetadata source = PhoneMetadata();
  // All three blocks must be there, or an empty result below would say nothing about policy or
  // format.
  ASSERT_FALSE(source.exif.empty() || source.xmp.empty() || source.iptc.empty());
  const imaging::WrittenPicture picture{48, 64, 72, 72};
  const MetadataKinds all{true, true, true};
  EXPECT_TRUE(imaging::MetadataForOutput(source, all, picture, MetadataPolicy::RemoveAll).Empty());
  // The flags stand for EXIF, XMP and IPTC. Even when all is to be kept, a format that cannot hold
  // IPTC gets none.
  const PictureMetadata png = imaging::MetadataForOutput(source, {true, true, false}, picture, MetadataPolicy::KeepAll);
  EXPECT_FALSE(png.exif.empty() || png.xmp.empty());
  EXPECT_TRUE(png.iptc.empty());
  const PictureMetadata shared = imaging::MetadataForOutput(source, all, picture, MetadataPolicy::RemoveLocation);
  EXPECT_FALSE(Contains(shared.iptc, "Paris") || Contains(shared.iptc, "Trocadero"));
  EXPECT_TRUE(Contains(shared.iptc, "tower"));
  EXPECT_FALSE(Contains(shared.xmp, "Paris") || Contains(shared.xmp, "GPS"));
  EXPECT_TRUE(Contains(shared.xmp, "Ada Example"));
}

TEST(MetadataForOutput, ResizeAndDepthChangesCarryTheBlocksAndTheWrittenSizeIsStated) {
  CxImage phone;
  ASSERT_TRUE(phone.Load(codectest::DataFile(L"metadata/phone.jpg")));
  const PictureMetadata loaded = phone.GetMetadata();
  ASSERT_TRUE(phone.Resample(24, 32) && phone.DecreaseBpp(8, false) && phone.IncreaseBpp(24));
  // The picture is now 24 by 32, yet its block in memory is still the loaded one. Size and
  // orientation are patched only when ExtrasFor prepares a file for writing.
  EXPECT_EQ(phone.GetMetadata().exif, loaded.exif);
  const Bytes exif = ExtrasFor(phone, ImageFormatOf(kImageJpg), {}).metadata.exif;
  const auto block = ExifBlock::Parse(exif);
  ASSERT_TRUE(block && block->Exif());
  EXPECT_EQ(Value(*block, exif, *block->Exif(), kPixelX), 24u);
  EXPECT_EQ(Value(*block, exif, *block->Exif(), kPixelY), 32u);
  // Formats that hold no metadata get none.
  EXPECT_TRUE(ExtrasFor(phone, ImageFormatOf(kImageBmp), {}).metadata.Empty());
}

TEST(ReadableMetadata, DamagedBlocksAreDroppedOthersKept) {
  PictureMetadata found = PhoneMetadata();
  // JPEG files put these six bytes before the TIFF header. They must be stripped, since offsets in
  // the block count from that header.
  found.exif.insert(found.exif.begin(), {'E', 'x', 'i', 'f', 0, 0});
  imaging::ExifFacts exif;
  const PictureMetadata kept = imaging::ReadableMetadata(found, exif);
  EXPECT_EQ(kept.exif, PhoneMetadata().exif);
  EXPECT_EQ(kept.iptc, found.iptc);
  EXPECT_TRUE(exif.readable);
  // The facts report the orientation of the source, before any patching for output.
  EXPECT_EQ(exif.orientation, 6);

  // Six bytes of prefix and four of TIFF remain, too few for the 8-byte header.
  found.exif.resize(10);
  found.xmp.resize(100);  // the packet ends in padding; this cuts a tag
  // Unlike a padding zero, a lone 0x1C starts a dataset that is not there, and the whole block is
  // dropped for it.
  found.iptc.push_back(0x1C);
  // Passes the same facts object again, so readable has to be set back to false, not just left
  // alone.
  const PictureMetadata dropped = imaging::ReadableMetadata(found, exif);
  EXPECT_FALSE(exif.readable);
  EXPECT_TRUE(dropped.exif.empty());
  EXPECT_TRUE(dropped.xmp.empty());
  EXPECT_TRUE(dropped.iptc.empty());
}

}  // namespace

// Photos converted to JPEG, PNG, TIFF, WebP, AVIF and JPEG XL keep what exiftool reads from their source
// (date taken, camera, lens, GPS, creator, keywords where the format holds IPTC), with
// orientation 1, the written size, no thumbnail and the maker note unchanged, real
// cameras' maker notes readable; "remove location" and "remove all" leave what they
// promise. Skipped where exiftool is missing (and under Wine).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <iterator>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "TempFolder.h"
#include "imaging/picture/CxImage.h"
#include "imaging/metadata/ExifBlock.h"
#include "platform/FolderListing.h"
#include "platform/Strings.h"

namespace {

bool ExiftoolAvailable() {
#ifdef _WIN32
  return false;
#else
  static const bool available = std::system("exiftool -ver >/dev/null 2>&1") == 0;
  return available;
#endif
}

// The lines of `exiftool -args -a -n` with `options`: "-Group:Tag=value".
std::vector<std::string> ExiftoolLines(const std::wstring& file, const TempFolder& folder, const char* options) {
  const std::wstring listing = folder / L"tags.txt";
  const std::string command = std::string("exiftool -args -a -n ") + options + " '" + platform::ToUtf8(file) + "' >'" +
                              platform::ToUtf8(listing) + "' 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<std::string> lines;
  std::ifstream in(platform::ToUtf8(listing));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "Group:Tag" -> value, as `exiftool -args -G1 -n` prints them; lists joined by '|'.
using Tags = std::map<std::string, std::string>;

Tags ReadTags(const std::wstring& file, const TempFolder& folder) {
  Tags tags;
  for (const std::string& line : ExiftoolLines(file, folder, "-G1 -sep '|'")) {
    const size_t equals = line.find('=');
    if (line.size() > 1 && equals != std::string::npos) tags[line.substr(1, equals - 1)] = line.substr(equals + 1);
  }
  return tags;
}

// What a camera's file says about the camera: make, model and date taken, and the
// maker note's tags as "Group:Tag=value" lines, sorted.
struct CameraTags {
  std::string make, model, taken;
  std::vector<std::string> makerNote;
};

CameraTags ReadCameraTags(const std::wstring& file, const TempFolder& folder) {
  CameraTags tags;
  const std::pair<std::string, std::string*> named[] = {
      {"-EXIF:IFD0:Make=", &tags.make},
      {"-EXIF:IFD0:Model=", &tags.model},
      {"-EXIF:ExifIFD:DateTimeOriginal=", &tags.taken}};
  for (const std::string& line : ExiftoolLines(file, folder, "-G0:1")) {
    if (line.starts_with("-MakerNotes:")) tags.makerNote.push_back(line.substr(12));
    for (const auto& [prefix, value] : named) {
      if (line.starts_with(prefix)) *value = line.substr(prefix.size());
    }
  }
  std::sort(tags.makerNote.begin(), tags.makerNote.end());
  return tags;
}

// The first tag whose name matches, or "".
std::string FirstTag(const Tags& tags, bool (*matches)(const std::string& name)) {
  for (const auto& [name, value] : tags) {
    if (matches(name)) return name;
  }
  return {};
}

std::vector<uint8_t> MakerNote(const std::vector<uint8_t>& exif) {
  const auto block = imaging::ExifBlock::Parse(exif);
  if (!block || !block->Exif()) return {};
  const imaging::ExifEntry* note = block->Exif()->Find(37500);
  if (note == nullptr) return {};
  return {exif.begin() + static_cast<std::ptrdiff_t>(note->value),
          exif.begin() + static_cast<std::ptrdiff_t>(note->value + note->valueSize)};
}

struct Output {
  uint32_t type;
  const wchar_t* extension;
  bool iptc;
  // JPEG XL keeps the profile inside its code stream, where exiftool does not look.
  bool profileSeen = true;
};
constexpr Output kOutputs[] = {
    {kImageJpg, L".jpg", true},    {kImagePng, L".png", false},   {kImageTif, L".tif", true},
    {kImageWebp, L".webp", false}, {kImageAvif, L".avif", false}, {kImageJxl, L".jxl", false, false}};

class MetadataThroughExiftool : public testing::TestWithParam<const wchar_t*> {
 protected:
  void SetUp() override {
    if (!ExiftoolAvailable()) GTEST_SKIP() << "exiftool is not installed";
    ASSERT_TRUE(source_.Load(codectest::DataFile(std::wstring(L"metadata/") + GetParam())));
  }

  // Keywords travel in IPTC, which only the JPEG source has.
  std::string Keywords(const Output& output) const {
    return output.iptc && !source_.GetMetadata().iptc.empty() ? "tower|travel" : "";
  }

  Tags Converted(const Output& output, MetadataPolicy policy, CxImage* reread = nullptr) {
    const std::wstring path = folder_ / (std::wstring(L"out") + output.extension);
    CxImage copy = source_;
    EXPECT_TRUE(copy.Save(path, output.type, SaveOptions{policy})) << copy.GetLastError();
    if (reread != nullptr) {
      EXPECT_TRUE(reread->Load(path));
    }
    return ReadTags(path, folder_);
  }

  TempFolder folder_;
  CxImage source_;
};

TEST_P(MetadataThroughExiftool, KeepAllCarriesThePhotosMetadata) {
  const std::vector<uint8_t> sourceNote = MakerNote(source_.GetMetadata().exif);
  ASSERT_FALSE(sourceNote.empty());
  for (const Output& output : kOutputs) {
    SCOPED_TRACE(platform::ToUtf8(output.extension));
    CxImage written;
    Tags tags = Converted(output, MetadataPolicy::KeepAll, &written);
    EXPECT_EQ(tags["ExifIFD:DateTimeOriginal"], "2024:05:17 14:03:21");
    EXPECT_EQ(tags["IFD0:Make"], "Apple");
    EXPECT_EQ(tags["IFD0:Model"], "iPhone 13");
    EXPECT_EQ(tags["ExifIFD:LensModel"], "iPhone 13 back camera 5.1mm f/1.6");
    EXPECT_EQ(tags["GPS:GPSLatitude"], "48.8584");
    EXPECT_EQ(tags["GPS:GPSLongitude"], "2.2945");
    EXPECT_EQ(tags["XMP-dc:Creator"], "Ada Example");
    EXPECT_EQ(tags["IPTC:Keywords"], Keywords(output));
    EXPECT_EQ(tags["IFD0:Orientation"], "1");
    EXPECT_EQ(tags["ExifIFD:ExifImageWidth"], std::to_string(source_.GetWidth()));
    EXPECT_EQ(tags["ExifIFD:ExifImageHeight"], std::to_string(source_.GetHeight()));
    EXPECT_EQ(FirstTag(tags, [](const std::string& name) { return name.starts_with("IFD1:"); }), "");
    EXPECT_EQ(tags["Apple:MakerNoteVersion"], "14");
    EXPECT_EQ(MakerNote(written.GetMetadata().exif), sourceNote);
  }
  // EXIF is written once, before the image data.
  const std::vector<uint8_t> png = codectest::ReadBytes(folder_ / L"out.png");
  const std::string chunk = "eXIf";
  const auto first = std::search(png.begin(), png.end(), chunk.begin(), chunk.end());
  ASSERT_NE(first, png.end());
  EXPECT_EQ(std::search(first + 1, png.end(), chunk.begin(), chunk.end()), png.end());
}

// GPS fields, the parts of an address and the coordinates and heights of a position, as
// exiftool names them ("Group:Tag").
bool IsLocation(const std::string& name) {
  for (const char* field : {"GPS", "Gps", "City", "Sub-location", "Sublocation", "Province-State", "ProvinceState",
                            "Country", "Location", ":State", "WorldRegion"}) {
    if (name.find(field) != std::string::npos) return true;
  }
  for (const char* end : {"Latitude", "Longitude", "Altitude"}) {
    if (name.ends_with(end)) return true;
  }
  return false;
}

TEST_P(MetadataThroughExiftool, RemoveLocationLeavesNoLocationField) {
  for (const Output& output : kOutputs) {
    SCOPED_TRACE(platform::ToUtf8(output.extension));
    Tags tags = Converted(output, MetadataPolicy::RemoveLocation);
    EXPECT_EQ(FirstTag(tags, IsLocation), "");
    EXPECT_EQ(tags["IFD0:Make"], "Apple");
    EXPECT_EQ(tags["XMP-dc:Creator"], "Ada Example");
    EXPECT_EQ(tags["IPTC:Keywords"], Keywords(output));
  }
}

// The phone photo with the XMP packet of a drone, two phones or an IPTC editor instead of
// its own, written as a JPEG: converted again without location, no place is left that
// exiftool can find, and what the packet says besides stays.
TEST(XmpPacketsThroughExiftool, RemoveLocationTakesThePlaceFromEveryPacket) {
  if (!ExiftoolAvailable()) GTEST_SKIP() << "exiftool is not installed";
  struct Case {
    const wchar_t* packet;
    const char* kept;  // a tag of the packet that is not the place
  };
  const Case cases[] = {{L"dji-drone.xmp", "XMP-drone-dji:GimbalYawDegree"},
                        {L"android-phone.xmp", "XMP-GCamera:MotionPhoto"},
                        {L"apple-phone.xmp", "XMP-tiff:Model"},
                        {L"iptc-core.xmp", "XMP-dc:Title"}};
  constexpr Output kWritten[] = {
      {kImageJpg, L".jpg", true}, {kImagePng, L".png", false}, {kImageWebp, L".webp", false}};
  TempFolder folder;
  for (const Case& test : cases) {
    SCOPED_TRACE(platform::ToUtf8(test.packet));
    CxImage photo;
    ASSERT_TRUE(photo.Load(codectest::DataFile(L"metadata/phone.jpg")));
    PictureMetadata metadata = photo.GetMetadata();
    metadata.xmp = codectest::ReadBytes(codectest::DataFile(std::wstring(L"metadata/xmp/") + test.packet));
    photo.SetMetadata(metadata);
    const std::wstring source = folder / L"source.jpg";
    ASSERT_TRUE(photo.Save(source, kImageJpg, SaveOptions{MetadataPolicy::KeepAll}));
    Tags before = ReadTags(source, folder);
    const auto inXmp = [](const std::string& name) { return name.starts_with("XMP") && IsLocation(name); };
    ASSERT_NE(FirstTag(before, inXmp), "");
    ASSERT_NE(before[test.kept], "");

    CxImage loaded;
    ASSERT_TRUE(loaded.Load(source));
    for (const Output& output : kWritten) {
      SCOPED_TRACE(platform::ToUtf8(output.extension));
      const std::wstring path = folder / (std::wstring(L"out") + output.extension);
      CxImage copy = loaded;
      ASSERT_TRUE(copy.Save(path, output.type, SaveOptions{MetadataPolicy::RemoveLocation}));
      Tags after = ReadTags(path, folder);
      EXPECT_EQ(FirstTag(after, IsLocation), "");
      EXPECT_EQ(after[test.kept], before[test.kept]);
      EXPECT_EQ(after["IFD0:Make"], "Apple");
    }
  }
}

// Real cameras' files (Canon, Nikon, Fujifilm, Olympus, Panasonic, Motorola, Pentax,
// Sigma): every format written tells the camera and the date, and at least 90% of the
// maker note's tags read as they do from the source. Some are offsets into the file
// (preview pictures), which a file of another layout changes.
TEST(CameraFilesThroughExiftool, EveryFormatKeepsTheCameraAndItsMakerNote) {
  if (!ExiftoolAvailable()) GTEST_SKIP() << "exiftool is not installed";
  TempFolder folder;
  std::vector<platform::FolderEntry> files;
  ASSERT_TRUE(platform::ListFolder(codectest::DataFile(L"cameras"), files));
  size_t notesRead = 0;
  for (const platform::FolderEntry& file : files) {
    if (file.isFolder) continue;
    SCOPED_TRACE(platform::ToUtf8(file.name));
    const std::wstring sourcePath = codectest::DataFile(L"cameras/" + file.name);
    CxImage source;
    ASSERT_TRUE(source.Load(sourcePath));
    const CameraTags camera = ReadCameraTags(sourcePath, folder);
    ASSERT_FALSE(camera.make.empty() || camera.taken.empty());
    // A maker note this exiftool cannot decode is no reference.
    if (camera.makerNote.empty()) continue;
    ++notesRead;
    for (const Output& output : kOutputs) {
      SCOPED_TRACE(platform::ToUtf8(output.extension));
      const std::wstring path = folder / (std::wstring(L"out") + output.extension);
      CxImage copy = source;
      ASSERT_TRUE(copy.Save(path, output.type, SaveOptions{MetadataPolicy::KeepAll})) << copy.GetLastError();
      const CameraTags written = ReadCameraTags(path, folder);
      EXPECT_EQ(written.make, camera.make);
      EXPECT_EQ(written.model, camera.model);
      EXPECT_EQ(written.taken, camera.taken);
      std::vector<std::string> same;
      std::set_intersection(camera.makerNote.begin(), camera.makerNote.end(), written.makerNote.begin(),
                            written.makerNote.end(), std::back_inserter(same));
      EXPECT_GE(same.size() * 10, camera.makerNote.size() * 9)
          << same.size() << " of " << camera.makerNote.size() << " maker-note tags";
    }
  }
  if (notesRead == 0) GTEST_SKIP() << "this exiftool decodes none of the cameras' maker notes";
}

// A TIFF's IFD0 also describes its pixels; the camera's tags there are metadata.
bool IsMetadata(const std::string& name) {
  for (const char* group : {"IFD0:Make", "IFD0:Model", "ExifIFD:", "GPS:", "IFD1:", "Apple:", "XMP", "IPTC:"}) {
    if (name.starts_with(group)) return true;
  }
  return false;
}

TEST_P(MetadataThroughExiftool, RemoveAllKeepsOnlyTheProfile) {
  for (const Output& output : kOutputs) {
    SCOPED_TRACE(platform::ToUtf8(output.extension));
    Tags tags = Converted(output, MetadataPolicy::RemoveAll);
    EXPECT_EQ(FirstTag(tags, IsMetadata), "");
    if (output.profileSeen) {
      EXPECT_EQ(tags["ICC_Profile:ProfileDescription"], "sP3C");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PhoneFiles, MetadataThroughExiftool, testing::Values(L"phone.jpg", L"phone.heic"),
                         [](const auto& info) { return std::string(info.param == std::wstring(L"phone.jpg") ? "Jpeg" : "Heic"); });

}  // namespace

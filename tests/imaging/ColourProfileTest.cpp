// Colour profiles travel from the source file to the outputs that hold one, only where
// they describe the pixels written (elsewhere the pixels are made sRGB); damaged ones are
// dropped.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "TempFolder.h"
#include "TestProfiles.h"
#include "imaging/picture/CxImage.h"
#include "imaging/formats/Codecs.h"
#include "imaging/colour/IccProfile.h"
#include "imaging/colour/ToSrgb.h"
#include "platform/Strings.h"

namespace {

using codecs::OutputBytes;
using Profile = std::vector<uint8_t>;

using testprofiles::AdobeLike;

void Put32(Profile& profile, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) profile[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

uint32_t Get32(const Profile& profile, size_t offset) {
  return uint32_t{profile[offset]} << 24 | uint32_t{profile[offset + 1]} << 16 | uint32_t{profile[offset + 2]} << 8 |
         profile[offset + 3];
}

// The same profile with one more (private) tag of `extra` bytes, sizes and offsets kept right.
Profile Enlarged(Profile profile, uint32_t extra) {
  const uint32_t count = Get32(profile, 128);
  for (uint32_t i = 0; i < count; ++i) Put32(profile, 132 + 12 * i + 4, Get32(profile, 132 + 12 * i + 4) + 12);
  const auto start = static_cast<uint32_t>(profile.size() + 12);
  const uint8_t entry[12] = {'z', 'z', 'z', 'z'};
  profile.insert(profile.begin() + 132 + 12 * count, entry, entry + 12);
  Put32(profile, 132 + 12 * count + 4, start);
  Put32(profile, 132 + 12 * count + 8, extra);
  for (uint32_t i = 0; i < extra; ++i) profile.push_back(static_cast<uint8_t>(i * 7));
  Put32(profile, 128, count + 1);
  Put32(profile, 0, static_cast<uint32_t>(profile.size()));
  return profile;
}

Profile WithField(Profile profile, size_t offset, const char* value) {
  std::memcpy(profile.data() + offset, value, 4);
  return profile;
}

Profile Grey(const Profile& profile) { return WithField(profile, 16, "GRAY"); }

CxImage Load(const std::wstring& path) {
  CxImage image;
  EXPECT_TRUE(image.Load(path, kImageNone)) << platform::ToUtf8(path) << ": " << image.GetLastError();
  return image;
}

CxImage SavedAndLoaded(CxImage picture, uint32_t type, const TempFolder& folder) {
  const std::wstring path = folder / L"saved";
  EXPECT_TRUE(picture.Save(path, type)) << picture.GetLastError();
  return Load(path);
}

TEST(ColourProfile, TravelsFromEachSourceToEachOutput) {
  const Profile profile = AdobeLike();
  TempFolder folder;
  for (const wchar_t* source : {L"profile/photo.jpg", L"profile/photo.png", L"profile/photo.tif"}) {
    const CxImage loaded = Load(codectest::DataFile(source));
    EXPECT_EQ(loaded.GetIccProfile(), profile) << platform::ToUtf8(source);
    for (uint32_t type : {kImageJpg, kImagePng, kImageTif}) {
      EXPECT_EQ(SavedAndLoaded(loaded, type, folder).GetIccProfile(), profile)
          << platform::ToUtf8(source) << " as " << type;
    }
  }
}

// APP2 markers hold at most 65519 bytes of a profile: a larger one is split and put back
// together in sequence order.
TEST(ColourProfile, LargeProfileSplitsOverJpegMarkers) {
  CxImage picture = codectest::Gradient24(16, 16);
  const Profile large = Enlarged(AdobeLike(), 150000);
  picture.SetIccProfile(large);
  const OutputBytes bytes = codectest::Encode(codecs::EncodeJpeg, picture);
  std::vector<uint8_t> sequence;
  for (size_t i = 2; i + 17 < bytes.size() && !(bytes[i] == 0xFF && bytes[i + 1] == 0xDA); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xE2 && std::memcmp(&bytes[i + 4], "ICC_PROFILE", 12) == 0) {
      sequence.push_back(bytes[i + 16]);
      EXPECT_EQ(bytes[i + 17], 3);  // chunks in all
    }
  }
  EXPECT_EQ(sequence, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(codectest::Decode(codecs::DecodeJpeg, bytes).GetIccProfile(), large);
}

// How a picture's colours are shown: through its profile, as sRGB without one.
CxImage Shown(CxImage picture) {
  imaging::ConvertToSrgb(picture);
  return picture;
}

// Smooth greys, which the lossy writers keep within a level or two.
CxImage SmoothGrey(uint32_t bpp) {
  CxImage picture = codectest::Gradient24(16, 12);
  EXPECT_TRUE(picture.GrayScale());
  if (bpp == 24) {
    EXPECT_TRUE(picture.IncreaseBpp(24));
  }
  return picture;
}

// A profile goes only into a file whose pixels it describes: RGB for colour and palette
// files, grey for greyscale ones. Where it cannot go, the pixels written are sRGB, so that
// every file shows what the picture shows under its profile.
TEST(ColourProfile, GoesOnlyWhereItDescribesThePixels) {
  const Profile rgb = testprofiles::LinearRgb();
  const Profile grey = testprofiles::LinearGrey();
  const std::vector<RgbQuad> colours = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
  const CxImage palette = codectest::PalettePicture(8, 8, 4, colours, 3);
  struct Case {
    const char* name;
    CxImage picture;
    const Profile* profile;
    uint32_t type;
    bool written;
  };
  const Case cases[] = {
      {"grey JPEG, RGB profile", SmoothGrey(8), &rgb, kImageJpg, false},
      {"grey JPEG, grey profile", SmoothGrey(8), &grey, kImageJpg, true},
      {"colour JPEG, grey profile", codectest::Gradient24(64, 48), &grey, kImageJpg, false},
      {"24-bit grey JPEG (RGB data), grey profile", SmoothGrey(24), &grey, kImageJpg, false},
      {"grey PNG, RGB profile", SmoothGrey(8), &rgb, kImagePng, false},
      {"grey PNG, grey profile", SmoothGrey(8), &grey, kImagePng, true},
      {"palette PNG, RGB profile", palette, &rgb, kImagePng, true},
      {"palette PNG, grey profile", palette, &grey, kImagePng, false},
      {"grey TIFF, RGB profile", SmoothGrey(8), &rgb, kImageTif, false},
      {"grey TIFF, grey profile", SmoothGrey(8), &grey, kImageTif, true},
      {"palette TIFF, RGB profile", palette, &rgb, kImageTif, true},
      {"colour TIFF, grey profile", codectest::Gradient24(8, 8), &grey, kImageTif, false},
      {"grey WebP (RGB data), grey profile", SmoothGrey(8), &grey, kImageWebp, false},
      {"grey WebP (RGB data), RGB profile", SmoothGrey(8), &rgb, kImageWebp, true},
      {"grey AVIF (YUV data), grey profile", SmoothGrey(24), &grey, kImageAvif, false},
      {"grey AVIF (YUV data), RGB profile", SmoothGrey(24), &rgb, kImageAvif, true},
      {"grey JPEG XL, grey profile", SmoothGrey(8), &grey, kImageJxl, true},
      {"grey JPEG XL, RGB profile", SmoothGrey(8), &rgb, kImageJxl, false},
      {"BMP holds none", codectest::Gradient24(8, 8), &rgb, kImageBmp, false},
      {"grey BMP holds none", SmoothGrey(8), &grey, kImageBmp, false},
  };
  TempFolder folder;
  const std::wstring path = folder / L"saved";
  const SaveOptions leastLoss{.quality = 100};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CxImage picture = c.picture;
    picture.SetIccProfile(*c.profile);
    ASSERT_TRUE(picture.Save(path, c.type, leastLoss)) << picture.GetLastError();
    const CxImage saved = Load(path);
    EXPECT_EQ(saved.GetIccProfile(), c.written ? *c.profile : Profile{});
    // Measured: the lossy writers at quality 100 keep smooth greys within 2 levels as
    // shown, JPEG's halved chroma colours within 4.
    EXPECT_LE(codectest::MaxColourDifference(Shown(saved), Shown(picture)), 4);
  }
}

// Save makes sRGB pixels on a copy: the picture keeps its own, and its profile, for the
// next file it is saved as.
TEST(ColourProfile, SavingLeavesThePictureAsItWas) {
  CxImage picture = SmoothGrey(8);
  picture.SetIccProfile(testprofiles::LinearGrey());
  const CxImage before = picture;
  TempFolder folder;
  ASSERT_TRUE(picture.Save(folder / L"first.webp", kImageWebp));
  EXPECT_EQ(picture.GetIccProfile(), before.GetIccProfile());
  EXPECT_TRUE(codectest::SameIndices(picture, before));
  ASSERT_TRUE(picture.Save(folder / L"second.webp", kImageWebp));
  EXPECT_EQ(codectest::ReadBytes(folder / L"first.webp"), codectest::ReadBytes(folder / L"second.webp"));
}

// Profiles whose structure is damaged, or that describe other than RGB or grey data, are
// not kept: nothing is carried that an output file would hold wrongly.
TEST(ColourProfile, DamagedOrForeignProfilesAreDropped) {
  const Profile sound = AdobeLike();
  Profile tagOutside = sound;
  Put32(tagOutside, 132 + 4, static_cast<uint32_t>(sound.size() - 8));  // first tag runs past the end
  Profile tooManyTags = sound;
  Put32(tooManyTags, 128, 0x40000000);
  Profile wrongSize = sound;
  Put32(wrongSize, 0, static_cast<uint32_t>(sound.size() + 4));
  Profile version4Unpadded = sound;
  version4Unpadded[8] = 4;
  version4Unpadded.push_back(0);
  Put32(version4Unpadded, 0, static_cast<uint32_t>(version4Unpadded.size()));
  struct Case {
    const char* name;
    Profile profile;
    bool kept;
  };
  const Case cases[] = {
      {"sound RGB", sound, true},
      {"sound grey", Grey(sound), true},
      {"CMYK data", WithField(sound, 16, "CMYK"), false},
      {"Lab data", WithField(sound, 16, "Lab "), false},
      {"no signature", WithField(sound, 36, "xxxx"), false},
      {"device link", WithField(sound, 12, "link"), false},
      {"abstract", WithField(sound, 12, "abst"), false},
      {"unknown connection space", WithField(sound, 20, "RGB "), false},
      {"rendering intent out of range", WithField(sound, 64, "\0\1\0\0"), false},
      {"tag outside the profile", tagOutside, false},
      {"tag table beyond the end", tooManyTags, false},
      {"size field disagrees", wrongSize, false},
      {"version 4, not padded to four bytes", version4Unpadded, false},
      {"cut short", Profile(sound.begin(), sound.begin() + 131), false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(imaging::IccProfileUsable(c.profile), c.kept) << c.name;
}

// Load applies the profile rule after every reader: a damaged profile in a format whose
// reader hands over whatever its file holds is dropped all the same.
TEST(ColourProfile, DamagedProfileOfAnyFormatIsDroppedOnLoad) {
  CxImage picture = codectest::Gradient24(8, 8);
  picture.SetIccProfile(WithField(AdobeLike(), 36, "xxxx"));
  TempFolder folder;
  for (const codectest::Encoder encoder : {codecs::EncodeWebp, codecs::EncodePng, codecs::EncodeTiff}) {
    const std::wstring path = folder / L"damaged-profile";
    ASSERT_TRUE(codectest::WriteBytes(path, codectest::Encode(encoder, picture)));
    EXPECT_TRUE(Load(path).GetIccProfile().empty());
  }
}

// The APP2 chunks of a JPEG file put together wrongly: the picture loads without profile.
TEST(ColourProfile, JpegChunksOutOfOrderOrMissingLoadWithoutProfile) {
  CxImage picture = codectest::Gradient24(16, 16);
  picture.SetIccProfile(Enlarged(AdobeLike(), 100000));  // two chunks
  const OutputBytes bytes = codectest::Encode(codecs::EncodeJpeg, picture);
  std::vector<size_t> chunks;
  for (size_t i = 2; i + 4 < bytes.size() && chunks.size() < 2; ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xE2) chunks.push_back(i);
  }
  ASSERT_EQ(chunks.size(), 2u);
  const size_t second = chunks[1];
  const size_t secondLength = size_t{bytes[second + 2]} << 8 | bytes[second + 3];
  auto changed = [&](size_t offset, uint8_t value) {
    OutputBytes copy = bytes;
    copy[offset] = value;
    return copy;
  };
  OutputBytes missing = bytes;
  missing.erase(missing.begin() + second, missing.begin() + second + 2 + secondLength);
  struct Case {
    const char* name;
    OutputBytes file;
  };
  const Case cases[] = {
      {"second chunk missing", missing},
      {"sequence number repeated", changed(second + 4 + 12, 1)},
      {"sequence number above the count", changed(second + 4 + 12, 3)},
      {"sequence number 0", changed(second + 4 + 12, 0)},
      {"counts disagree", changed(second + 4 + 13, 3)},
  };
  for (const Case& c : cases) {
    const CxImage decoded = codectest::Decode(codecs::DecodeJpeg, c.file);
    EXPECT_TRUE(decoded.IsValid()) << c.name;
    EXPECT_TRUE(decoded.GetIccProfile().empty()) << c.name;
  }
}

}  // namespace

// Load and Save: detection by content, the reader asked for first, refusals, and the
// all-or-nothing write.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "LittleMemory.h"
#include "TempFolder.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/picture/CxImage.h"
#include "platform/Files.h"
#include "platform/FolderListing.h"
#include "platform/Strings.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using codectest::Encode;
using codectest::ReadBytes;
using codectest::WriteBytes;

// Writes files into a temporary folder, calls Load or Save and checks the outcome, the recorded
// format code, the error text and what the folder holds afterwards. The loading tests mostly
// encode a picture in memory and store it whole, cut short or under a misleading name, so that the
// content has to decide. The saving tests look at the folder as well as the result: Names reveals
// a temporary file left behind, and ReadBytes reveals a change to a file that was there before,
// which a refused Save must leave equal to kOriginal.
const codecs::OutputBytes kOriginal = {'o', 'r', 'i', 'g', 'i', 'n', 'a', 'l'};

// Names in `folder` other than "." and "..".
std::vector<std::wstring> Names(const std::wstring& folder) {
  std::vector<platform::FolderEntry> entries;
  // EXPECT, not ASSERT: a fatal assertion returns without a value, which gtest allows only in
  // functions returning void. If listing fails, the test is marked failed and goes on with
  // whatever was listed.
  EXPECT_TRUE(platform::ListFolder(folder, entries));
  std::vector<std::wstring> names;
  for (const auto& entry : entries) {
    if (entry.name != L"." && entry.name != L"..") names.push_back(entry.name);
  }
  return names;
}

TEST(ImageLoad, FindsTheFormatFromTheContentNotTheName) {
  TempFolder folder;
  const std::wstring path = folder / L"photo.bmp";
  ASSERT_TRUE(WriteBytes(path, Encode(codecs::EncodeJpeg, codectest::Gradient24(16, 8))));
  CxImage image;
  ASSERT_TRUE(image.Load(path, kImageNone)) << image.GetLastError();
  EXPECT_EQ(image.GetType(), kImageJpg);
  EXPECT_EQ(image.GetWidth(), 16u);
  EXPECT_EQ(image.GetHeight(), 8u);
}

TEST(ImageLoad, RefusesWhatNoReaderTakes) {
  TempFolder folder;
  const std::wstring text = folder / L"notes.txt";
  ASSERT_TRUE(WriteBytes(text, {'J', 'u', 's', 't', ' ', 's', 'o', 'm', 'e', ' ', 't', 'e', 'x', 't', '\n'}));
  CxImage image;
  // The object starts with a valid picture, so the IsValid check below shows that a failed Load
  // drops the old one instead of keeping it.
  ASSERT_TRUE(image.Create(4, 4, 24));
  EXPECT_FALSE(image.Load(text, kImageNone));
  EXPECT_STREQ(image.GetLastError(), "Decode: Unknown or wrong format");
  EXPECT_FALSE(image.IsValid());

  EXPECT_FALSE(image.Load(folder / L"missing.png", kImageNone));
  EXPECT_FALSE(image.IsValid());
}

// The format is found from the file's head: a 1 GB file of no format (a video among the
// photos; here a sparse file of zeros) is read no further, so telling that it is no
// picture takes its head, not 1 GB of memory. A device, which has no size, is not read.
TEST(ImageLoad, ReadsNoMoreThanTheHeadOfAFileNoReaderClaims) {
  TempFolder folder;
  const std::wstring path = folder / L"video.mp4";
  ASSERT_TRUE(platform::WriteWholeFileAtomically(path, ""));
  std::filesystem::resize_file(platform::ToUtf8(path), uint64_t{1} << 30);
  const codectest::Outcome outcome = codectest::RunWithLittleMemory(
      [&](std::string& message) {
        CxImage image;
        const bool loaded = image.Load(path, kImageNone);
        message = image.GetLastError();
        // Both parts matter: Load also fails for a damaged picture, but then a reader has
        // recognised the format. Here none may have.
        return !loaded && !image.LoadRecognisedFormat();
      },
      100);
  EXPECT_TRUE(outcome.succeeded) << outcome.message;
  EXPECT_EQ(outcome.message, ImageErrorText(ImageError::UnknownFormat));
#ifndef _WIN32
  CxImage image;
  EXPECT_FALSE(image.Load(L"/dev/zero", kImageNone));
  EXPECT_STREQ(image.GetLastError(), "Can't read file: not a regular file");
  EXPECT_FALSE(image.LoadRecognisedFormat());
#endif
}

// A file that a reader recognises but cannot decode fails with that reader's reason, also
// when weaker signatures further on claim it too; only a file that no reader recognises
// is of unknown format.
TEST(ImageLoad, DamagedFileFailsWithItsReadersReason) {
  using codectest::Encoder;
  struct Case {
    const wchar_t* name;
    Encoder encode;
    size_t keep;  // bytes kept of the whole file
    const char* reason;
  };
  // The reasons are compared word for word. Those for JPEG and TIFF are the messages of libjpeg
  // and libtiff, so an update of either library can change them. The TIFF header survives the cut,
  // but the directory it points to lies beyond the 100 bytes kept, hence the seek error.
  const Case cases[] = {
      {L"a.bmp", codecs::EncodeBmp, 200, "BMP: file is truncated"},
      {L"a.gif", codecs::EncodeGif, 20, "GIF: file is truncated"},
      {L"a.jpg", codecs::EncodeJpeg, 300, "Premature end of JPEG file"},
      {L"a.png", codecs::EncodePng, 60, "PNG file is truncated"},
      {L"a.tif", codecs::EncodeTiff, 100, "TIFFFetchDirectory: memory: Seek error accessing TIFF directory"},
      {L"a.tga", codecs::EncodeTga, 100, "TGA: file is truncated"},
      {L"a.pcx", codecs::EncodePcx, 40, "PCX: file is truncated"},
      {L"a.jp2", codecs::EncodeJp2, 100, "JPEG 2000: Stream too short"},
      {L"a.pnm", codecs::EncodePnm, 100, "PNM: file is truncated"},
      {L"a.ras", codecs::EncodeRas, 100, "RAS: file is truncated"},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    codecs::OutputBytes bytes = Encode(c.encode, codectest::Noise24(30, 20));
    // Ensures that the resize below really cuts: on a shorter file it would append zeros instead
    // and test something else.
    ASSERT_GT(bytes.size(), c.keep) << c.name;
    bytes.resize(c.keep);
    ASSERT_TRUE(WriteBytes(folder / c.name, bytes));
    CxImage image;
    EXPECT_FALSE(image.Load(folder / c.name, kImageNone)) << c.name;
    EXPECT_STREQ(image.GetLastError(), c.reason) << c.name;
  }
}

TEST(ImageLoad, TriesTheAskedReaderFirstThenDetects) {
  TempFolder folder;
  const std::wstring path = folder / L"picture.png";
  ASSERT_TRUE(WriteBytes(path, Encode(codecs::EncodePng, codectest::Noise24(5, 3))));
  // The first code is the right one and the other three are wrong. Each time the type recorded
  // must be that of the reader that succeeded, not the one asked for.
  for (uint32_t asked : {kImagePng, kImageJpg, kImageTga, kImageRas}) {
    CxImage image;
    ASSERT_TRUE(image.Load(path, asked)) << asked;
    EXPECT_EQ(image.GetType(), kImagePng) << asked;
  }
}

// A picture the JPEG 2000 family finds keeps the code of its format, so that
// "Remain original format" can write it back.
TEST(ImageLoad, JpegTwoThousandFamilyRecordsItsFormat) {
  TempFolder folder;
  const CxImage grey = codectest::Grey8(6, 4);
  struct Case {
    const wchar_t* name;
    uint32_t type;
  };
  for (const Case& c : {Case{L"a.jp2", kImageJp2}, Case{L"a.j2c", kImageJpc}, Case{L"a.pgx", kImagePgx},
                        Case{L"a.pnm", kImagePnm}, Case{L"a.ras", kImageRas}}) {
    CxImage source = grey;
    ASSERT_TRUE(source.Save(folder / c.name, c.type)) << source.GetLastError();
    CxImage image;
    ASSERT_TRUE(image.Load(folder / c.name, kImageNone)) << image.GetLastError();
    EXPECT_EQ(image.GetType(), c.type);
    EXPECT_TRUE(image.Save(folder / (std::wstring(L"again-") + c.name), image.GetType())) << image.GetLastError();
  }
}

TEST(ImageSave, RefusalsLeaveNoFileAndKeepAnExistingOne) {
  CxImage fourBit;
  ASSERT_TRUE(fourBit.Create(4, 4, 4));
  // The entries are coloured on purpose: an 8-bit picture with a grey palette is accepted for JPEG
  // 2000, as the test above relies on.
  const CxImage colourPalette =
      codectest::PalettePicture(4, 4, 8, {{10, 20, 30, 0}, {200, 100, 50, 0}}, 2);
  struct Case {
    CxImage picture;
    uint32_t type;
    const char* error;
    ImageError code;
  };
  // The first three fail for want of a writer: no format, a code that is in no table entry, and
  // WMF, which is known but cannot be written and so has its own text under the same error code.
  // The fourth has no picture. In the last two the format has a writer, but it does not take that
  // kind of picture.
  const Case cases[] = {
      {codectest::Gradient24(4, 4), kImageNone, "Encode: Unknown format", ImageError::CannotWriteFormat},
      {codectest::Gradient24(4, 4), 99, "Encode: Unknown format", ImageError::CannotWriteFormat},
      {codectest::Gradient24(4, 4), kImageWmf, "Save WMF not supported", ImageError::CannotWriteFormat},
      {CxImage(), kImagePng, "there is no picture to write", ImageError::NoPicture},
      {fourBit, kImageJpg, "JPEG can save only RGB or GreyScale images", ImageError::CannotEncode},
      {colourPalette, kImageJp2, "JasPer can save only RGB or GrayScale images", ImageError::CannotEncode},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so that the check for no names at all is not upset by the
    // existing.out of the case before.
    TempFolder folder;
    CxImage picture = c.picture;
    EXPECT_FALSE(picture.Save(folder / L"new.out", c.type)) << c.error;
    EXPECT_STREQ(picture.GetLastError(), c.error);
    EXPECT_EQ(picture.GetLastErrorCode(), c.code) << c.error;
    EXPECT_TRUE(Names(folder.Path()).empty()) << c.error;

    const std::wstring existing = folder / L"existing.out";
    ASSERT_TRUE(WriteBytes(existing, kOriginal));
    EXPECT_FALSE(picture.Save(existing, c.type));
    EXPECT_EQ(ReadBytes(existing), kOriginal) << c.error;
    EXPECT_EQ(Names(folder.Path()), std::vector<std::wstring>{L"existing.out"}) << c.error;
  }
}

TEST(ImageSave, ReplacesAnExistingFileWhole) {
  TempFolder folder;
  const std::wstring path = folder / L"picture.png";
  // Far longer than the PNG of a 7 x 5 picture, so writing over the old file without shortening it
  // would leave a tail of 0xAB bytes and fail the comparison.
  ASSERT_TRUE(WriteBytes(path, codecs::OutputBytes(100000, 0xAB)));
  CxImage picture = codectest::Noise24(7, 5);
  ASSERT_TRUE(picture.Save(path, kImagePng)) << picture.GetLastError();
  EXPECT_EQ(ReadBytes(path), Encode(codecs::EncodePng, picture));
  EXPECT_EQ(Names(folder.Path()), std::vector<std::wstring>{L"picture.png"});
}

TEST(ImageSave, UnwritableTargetsLeaveNothingBehind) {
  TempFolder folder;
  CxImage picture = codectest::Gradient24(8, 8);
  // Save does not create the missing parent folder; it fails.
  EXPECT_FALSE(picture.Save(folder / L"missing-folder/picture.png", kImagePng));

  // A folder in the way: the rename fails, the temporary file goes, the folder stays.
  const std::wstring inTheWay = folder / L"picture.png";
  ASSERT_TRUE(platform::CreateFolderWithParents(inTheWay));
  EXPECT_FALSE(picture.Save(inTheWay, kImagePng));
  EXPECT_TRUE(platform::IsFolder(inTheWay));
  EXPECT_EQ(Names(folder.Path()), std::vector<std::wstring>{L"picture.png"});
}

#ifndef _WIN32
// Where the folder's permissions hold (not for root), a read-only folder takes no file.
TEST(ImageSave, ReadOnlyFolderTakesNoFile) {
  TempFolder folder;
  ASSERT_EQ(chmod(platform::ToUtf8(folder.Path()).c_str(), 0555), 0);
  // Mode 0555 takes away the right to write, but root may write all the same. The probe finds out
  // which holds, and Save is only tested where the folder really refuses files.
  const bool probeWritten = WriteBytes(folder / L"probe", kOriginal);
  if (!probeWritten) {
    CxImage picture = codectest::Gradient24(8, 8);
    EXPECT_FALSE(picture.Save(folder / L"picture.png", kImagePng));
    EXPECT_TRUE(Names(folder.Path()).empty());
  }
  // Has to come before GTEST_SKIP, which leaves the test at once, and gives back the write
  // permission needed to delete anything in the folder. The checks above are EXPECTs, so a failure
  // there still reaches this line.
  chmod(platform::ToUtf8(folder.Path()).c_str(), 0755);
  if (probeWritten) GTEST_SKIP() << "folder permissions do not apply to this user";
}
#endif

}  // namespace

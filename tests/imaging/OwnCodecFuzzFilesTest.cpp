// Every file the fuzzers found troublesome (tests/data/fuzz/<format>/) loads without a
// crash: it fails with a reason and leaves the picture empty, or it loads and can be
// written back and read again in the same format.
#include <gtest/gtest.h>

#include <cstdlib>

#include "imaging/formats/Codecs.h"
#include "platform/Files.h"
#include "platform/FolderListing.h"
#include "platform/Strings.h"

namespace {

using Encoder = bool (*)(const CxImage&, const EncodeExtras&, codecs::OutputBytes&, std::string&);
using Decoder = bool (*)(codecs::FileBytes, CxImage&);

// Without the environment variable the path is relative, so the files are found only when the test
// runs from the folder that holds tests/data.
std::wstring FuzzFolder(const std::wstring& format) {
  const char* root = std::getenv("QUENVAR_TEST_DATA");
  return platform::FromUtf8(root != nullptr ? root : "tests/data") + L"/fuzz/" + format;
}

// Decodes each file with the reader of its folder's format, whatever the file's name says. A
// failed encode or a size mismatch does not end the run, but an unreadable file does, through the
// ASSERT.
TEST(OwnCodecFuzzFiles, LoadWithoutCrashing) {
  struct Format {
    const wchar_t* folder;
    Decoder decode;
    Encoder encode;
  };
  const Format formats[] = {
      {L"bmp", codecs::DecodeBmp, codecs::EncodeBmp},    {L"gif", codecs::DecodeGif, codecs::EncodeGif},
      {L"ico", codecs::DecodeIco, codecs::EncodeIco},    {L"tga", codecs::DecodeTga, codecs::EncodeTga},
      {L"pcx", codecs::DecodePcx, codecs::EncodePcx},    {L"wbmp", codecs::DecodeWbmp, codecs::EncodeWbmp},
      {L"pgx", codecs::DecodePgx, codecs::EncodePgx},    {L"pnm", codecs::DecodePnm, codecs::EncodePnm},
      {L"ras", codecs::DecodeRas, codecs::EncodeRas},
  };
  // Counted over all formats together, since a single folder may be empty.
  size_t files = 0;
  for (const Format& format : formats) {
    std::vector<platform::FolderEntry> entries;
    platform::ListFolder(FuzzFolder(format.folder), entries);  // a format may have no files yet
    for (const platform::FolderEntry& entry : entries) {
      if (entry.isFolder) continue;
      ++files;
      const std::wstring path = FuzzFolder(format.folder) + L"/" + entry.name;
      SCOPED_TRACE(platform::ToUtf8(path));
      std::string contents;
      ASSERT_TRUE(platform::ReadWholeFile(path, contents));
      CxImage image;
      // The reader gets a view of the string's own buffer, so `contents` has to outlive the call.
      // A refusal is a valid outcome as long as the picture stays empty and an error text is set.
      if (!format.decode({reinterpret_cast<const uint8_t*>(contents.data()), contents.size()}, image)) {
        EXPECT_FALSE(image.IsValid());
        EXPECT_STRNE(image.GetLastError(), "");
        continue;
      }
      codecs::OutputBytes written;
      std::string error;
      // A reader may accept a picture that its writer cannot store, so a refused write is skipped
      // and not counted as a failure.
      if (!format.encode(image, {}, written, error)) continue;
      CxImage again;
      // Only success and size are compared after the round trip, not the pixels.
      EXPECT_TRUE(format.decode(written, again)) << again.GetLastError();
      EXPECT_EQ(again.GetWidth(), image.GetWidth());
      EXPECT_EQ(again.GetHeight(), image.GetHeight());
    }
  }
  // A wrong root folder would otherwise let the test pass without having read anything.
  EXPECT_GT(files, 0u) << "no files found below " << platform::ToUtf8(FuzzFolder(L""));
}

}  // namespace

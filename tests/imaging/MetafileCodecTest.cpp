// WMF/EMF: drawn through GDI on Windows, refused elsewhere.
#include <gtest/gtest.h>

#include <vector>

#include "CodecTestSupport.h"
#include "TempFolder.h"
#include "imaging/formats/Codecs.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32

// An EMF of 2 x 1 inches: white, with a red square in its top-left quarter.
codecs::OutputBytes RedSquareMetafile() {
  // 5080 hundredths of a millimetre are 50.8 mm, or 2 inches, and 2540 are 1 inch; the loading
  // test derives its expected pixel size from this.
  const RECT frame{0, 0, 5080, 2540};  // hundredths of a millimetre
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  EXPECT_NE(dc, nullptr);
  // The square is measured in the pixels of the recording device, so its size follows that
  // device's resolution: half an inch each way, 48 x 48 at 96 per inch.
  const int pixelsX = GetDeviceCaps(dc, LOGPIXELSX);
  const int pixelsY = GetDeviceCaps(dc, LOGPIXELSY);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT square{0, 0, pixelsX / 2, pixelsY / 2};
  FillRect(dc, &square, red);
  DeleteObject(red);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  // Called without a buffer it returns the byte count, which sizes the vector for the second call.
  const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
  codecs::OutputBytes bytes(size);
  GetEnhMetaFileBits(metafile, size, bytes.data());
  DeleteEnhMetaFile(metafile);
  return bytes;
}

TEST(MetafileCodec, EnhancedMetafileIsDrawnOnWhite) {
  TempFolder folder;
  const std::wstring path = folder / L"drawing.emf";
  ASSERT_TRUE(codectest::WriteBytes(path, RedSquareMetafile()));
  CxImage image;
  ASSERT_TRUE(image.Load(path)) << image.GetLastError();
  EXPECT_EQ(image.GetType(), kImageWmf);
  EXPECT_EQ(image.GetBpp(), 24);
  // 2 x 1 inches at 96 pixels per inch give 192 x 96.
  EXPECT_NEAR(image.GetWidth(), 192, 2);
  EXPECT_NEAR(image.GetHeight(), 96, 2);
  // Row 0 is the bottom one, so the red corner is sought near the highest row.
  const uint32_t top = image.GetHeight() - 1;
  EXPECT_EQ(image.GetPixelColor(5, top - 5), (RgbQuad{0, 0, 255, 0}));
  EXPECT_EQ(image.GetPixelColor(image.GetWidth() - 5, 5), (RgbQuad{255, 255, 255, 0}));
}

#else

TEST(MetafileCodec, NotReadableWithoutTheWindowsPlayer) {
  // The first bytes of an enhanced metafile header.
  codecs::OutputBytes header(88, 0);
  // Record type 1 and the signature at offset 40 make the bytes recognisable as a metafile.
  header[0] = 1;
  header[40] = ' ', header[41] = 'E', header[42] = 'M', header[43] = 'F';
  CxImage image;
  EXPECT_FALSE(codecs::DecodeMetafile(header, image));
  EXPECT_FALSE(image.IsValid());
}

#endif

}  // namespace

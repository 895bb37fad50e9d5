/*
 * Builds small test pictures from fixed formulas, runs them through codecs passed as function
 * pointers, and measures how far two pictures differ. The picture builders and codec wrappers
 * check their steps with EXPECT_, so a failure is recorded but the helper still returns what it
 * has and the test goes on. The difference measures compare sizes first and answer 256, one more
 * than two bytes can differ by, so a mismatch exceeds every real tolerance. EXIF blocks and JPEG
 * segments are assembled byte by byte, which lets a test choose their exact order and content.
 */
#include "CodecTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "TestData.h"
#include "imaging/colour/IccProfile.h"
#include "platform/Files.h"
#include "platform/Strings.h"

namespace codectest {

codecs::OutputBytes FlatLibjpegFile(const std::vector<uint8_t>& colour, int lumaSampling, uint32_t side,
                                    bool progressive) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  // The standard handler ends the process on a fatal error instead of returning, so the calls
  // below have no error path.
  cinfo.err = jpeg_std_error(&errors);
  // Given a null buffer, jpeg_mem_dest allocates one with malloc and replaces it as the file
  // grows; the caller has to free the last one.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  const bool cmyk = colour.size() == 4;
  const bool grey = colour.size() == 1;
  cinfo.image_width = side;
  cinfo.image_height = side;
  cinfo.input_components = static_cast<int>(colour.size());
  cinfo.in_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // Stores the four channels without a YCCK conversion. It resets the component table, so it must
  // come before the sampling factors are set.
  if (cmyk) jpeg_set_colorspace(&cinfo, JCS_CMYK);
  // Has to follow jpeg_set_defaults, which would overwrite it. Chroma stays at 1 x 1, so 2 here
  // halves the chroma width of a colour file and 4 quarters it.
  cinfo.comp_info[0].h_samp_factor = lumaSampling;
  cinfo.comp_info[0].v_samp_factor = 1;
  // Quality 100 makes every quantisation step 1, so a flat colour comes back nearly exact.
  jpeg_set_quality(&cinfo, 100, TRUE);
  // The scan script depends on the number of components, so the colour space must be settled by
  // now.
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row;
  for (uint32_t x = 0; x < side; ++x) row.insert(row.end(), colour.begin(), colour.end());
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&cinfo, &pointer, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The buffer pointer and size are final only after jpeg_finish_compress, and the copy must be
  // made before the buffer is freed.
  codecs::OutputBytes bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// Blue runs from 0 to 255 across, green from 0 to 255 down and red from 64 to 191 along the
// diagonal. The max calls keep a side of one pixel from dividing by zero.
CxImage Gradient24(uint32_t width, uint32_t height) {
  CxImage image;
  EXPECT_TRUE(image.Create(width, height, 24, kImageBmp));
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const auto blue = static_cast<uint8_t>(x * 255 / std::max(width - 1, 1u));
      const auto green = static_cast<uint8_t>(y * 255 / std::max(height - 1, 1u));
      const auto red = static_cast<uint8_t>((x + y) * 127 / std::max(width + height - 2, 1u) + 64);
      image.SetPixelColor(x, y, RgbQuad{blue, green, red, 0});
    }
  }
  return image;
}

CxImage Noise24(uint32_t width, uint32_t height) {
  CxImage image;
  EXPECT_TRUE(image.Create(width, height, 24, kImageBmp));
  // The fixed seed gives the same bytes on each run. The state wraps at 32 bits, and bits 16 to 23
  // are taken because the lowest bits of such a generator repeat after very few steps.
  uint32_t state = 12345;
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = image.GetBits(y);
    for (uint32_t i = 0; i < width * 3; ++i) {
      state = state * 1103515245 + 12345;
      row[i] = static_cast<uint8_t>(state >> 16);
    }
  }
  return image;
}

CxImage Grey8(uint32_t width, uint32_t height) {
  CxImage image;
  EXPECT_TRUE(image.Create(width, height, 8, kImageBmp));
  image.SetGrayPalette();
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) image.SetPixelIndex(x, y, static_cast<uint8_t>((x * 7 + y * 13) % 256));
  }
  return image;
}

// The casts wrap at 256: entry 10 has blue 370 - 256 = 114, green 245 and red 110. Green alone
// keeps the first 256 entries distinct.
std::vector<RgbQuad> ColourfulPalette(uint32_t count) {
  std::vector<RgbQuad> palette;
  for (uint32_t i = 0; i < count; ++i) {
    palette.push_back(RgbQuad{static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 11), 0});
  }
  return palette;
}

// `used` must be at least 1 and no more than the depth can index. With 16 used, pixel (15, 1) gets
// 18 % 16 = 2; with 3 used, 3 * y drops out and all rows are alike.
CxImage PalettePicture(uint32_t width, uint32_t height, uint32_t bits, const std::vector<RgbQuad>& palette,
                       uint32_t used) {
  CxImage image;
  EXPECT_TRUE(image.Create(width, height, bits, kImageBmp));
  image.SetPalette(palette.data(), static_cast<uint32_t>(palette.size()));
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) image.SetPixelIndex(x, y, static_cast<uint8_t>((x + 3 * y) % used));
  }
  return image;
}

namespace {

// Validity is required too, so two empty pictures do not pass as a perfect match.
bool SameSize(const CxImage& a, const CxImage& b) {
  return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() && a.IsValid();
}

// Calls `use` with the absolute difference of every channel of every pixel.
template <typename Use>
void ForEachChannelDifference(const CxImage& a, const CxImage& b, Use use) {
  for (uint32_t y = 0; y < a.GetHeight(); ++y) {
    for (uint32_t x = 0; x < a.GetWidth(); ++x) {
      const RgbQuad p = a.GetPixelColor(x, y);
      const RgbQuad q = b.GetPixelColor(x, y);
      // The bytes widen to int before the subtraction, so 10 - 200 gives -190 and counts as 190.
      // The reserved byte is left out; alpha has its own comparison.
      for (const int difference : {std::abs(p.red - q.red), std::abs(p.green - q.green), std::abs(p.blue - q.blue)}) {
        use(difference);
      }
    }
  }
}

}  // namespace

int MaxColourDifference(const CxImage& a, const CxImage& b) {
  if (!SameSize(a, b)) return 256;
  int worst = 0;
  ForEachChannelDifference(a, b, [&worst](int difference) { worst = std::max(worst, difference); });
  return worst;
}

double MeanColourDifference(const CxImage& a, const CxImage& b) {
  if (!SameSize(a, b)) return 256;
  uint64_t sum = 0;
  ForEachChannelDifference(a, b, [&sum](int difference) { sum += static_cast<uint64_t>(difference); });
  // Starting with 3.0 makes the whole product a double, so large sides cannot overflow 32 bits. A
  // sum of 12 over 2 x 1 pixels gives 12 / 6 = 2.
  return static_cast<double>(sum) / (3.0 * a.GetWidth() * a.GetHeight());
}

int MaxAlphaDifference(const CxImage& a, const CxImage& b) {
  if (!SameSize(a, b)) return 256;
  const auto alphaAt = [](const CxImage& image, uint32_t x, uint32_t y) {
    const uint8_t* alpha = image.AlphaGetPointer(x, y);
    // A missing plane reads as opaque, so a picture without alpha equals one whose plane is 255
    // throughout.
    return alpha != nullptr ? int{*alpha} : 255;
  };
  int worst = 0;
  for (uint32_t y = 0; y < a.GetHeight(); ++y) {
    for (uint32_t x = 0; x < a.GetWidth(); ++x) worst = std::max(worst, std::abs(alphaAt(a, x, y) - alphaAt(b, x, y)));
  }
  return worst;
}

uint8_t ShownAlpha(const CxImage& picture, uint32_t x, uint32_t y) {
  if (picture.AlphaIsValid()) return *picture.AlphaGetPointer(x, y);
  const RgbQuad colour = picture.GetPixelColor(x, y);
  const int32_t transIndex = picture.GetTransIndex();
  // Palette pictures compare the index, not the colour: another entry with the same colour still
  // shows opaque.
  if (transIndex >= 0 && picture.GetBpp() < 24) return picture.GetPixelIndex(x, y) == transIndex ? 0 : 255;
  // At 24 bits the index only says that a transparent colour is set; the pixel's three colour
  // bytes decide, without the reserved byte.
  if (transIndex >= 0) {
    const RgbQuad transparent = picture.GetTransColor();
    const bool same =
        colour.red == transparent.red && colour.green == transparent.green && colour.blue == transparent.blue;
    return same ? 0 : 255;
  }
  return picture.AlphaPaletteIsEnabled() ? colour.reserved : 255;
}

// Palettes are not compared, so equal indices can still show different colours.
bool SameIndices(const CxImage& a, const CxImage& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBpp() != b.GetBpp()) return false;
  for (uint32_t y = 0; y < a.GetHeight(); ++y) {
    for (uint32_t x = 0; x < a.GetWidth(); ++x) {
      if (a.GetPixelIndex(x, y) != b.GetPixelIndex(x, y)) return false;
    }
  }
  return true;
}

EncodeExtras AllExtrasOf(const CxImage& image) {
  const std::vector<uint8_t>& profile = image.GetIccProfile();
  // The span views the profile's bytes without copying them, so the extras must not outlive the
  // image. An unusable profile becomes an empty span.
  return {.iccProfile = imaging::IccProfileUsable(profile) ? profile : std::span<const uint8_t>{},
          .metadata = image.GetMetadata()};
}

codecs::OutputBytes EncodeAtQuality(Encoder encoder, const CxImage& image, uint8_t quality) {
  EncodeExtras extras = AllExtrasOf(image);
  extras.quality = quality;
  codecs::OutputBytes bytes;
  std::string error;
  EXPECT_TRUE(encoder(image, extras, bytes, error)) << error;
  return bytes;
}

codecs::OutputBytes Encode(Encoder encoder, const CxImage& image) {
  return EncodeAtQuality(encoder, image, kDefaultSaveQuality);
}

// After a failed decode the image comes back as the decoder left it, so a test that needs pixels
// should check IsValid.
CxImage Decode(bool (*decoder)(codecs::FileBytes, CxImage&), const codecs::OutputBytes& bytes) {
  CxImage image;
  EXPECT_TRUE(decoder(bytes, image)) << image.GetLastError();
  return image;
}

// The header's last four bytes place the directory at offset 8, right behind it. One entry gives 8
// + 2 + 12 + 4 = 26 bytes.
std::vector<uint8_t> ExifBlockOf(const std::vector<ExifShort>& entries) {
  std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put16 = [&](uint32_t v) { tiff.insert(tiff.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}); };
  put16(static_cast<uint32_t>(entries.size()));
  for (const ExifShort& entry : entries) {
    // Count and value are 32-bit fields, written as two halves with the low one first. Orientation
    // 6 becomes 12 01 03 00 01 00 00 00 06 00 00 00.
    put16(entry.tag), put16(3), put16(1), put16(0), put16(entry.value), put16(0);  // one SHORT, in the entry
  }
  put16(0), put16(0);  // no next directory
  return tiff;
}

codecs::OutputBytes WithExifSegments(const codecs::OutputBytes& jpeg, const std::vector<std::vector<uint8_t>>& blocks) {
  codecs::OutputBytes segments;
  for (const std::vector<uint8_t>& block : blocks) {
    // The length counts its own two bytes and the six of the signature but not the marker, and is
    // stored high byte first: a 26-byte block gives 34. It has 16 bits, so a block can hold at
    // most 65527 bytes.
    const size_t length = 2 + 6 + block.size();
    segments.insert(segments.end(), {0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    segments.insert(segments.end(), {'E', 'x', 'i', 'f', 0, 0});
    segments.insert(segments.end(), block.begin(), block.end());
  }
  codecs::OutputBytes bytes = jpeg;
  // Skips the two bytes of the start-of-image marker, so `jpeg` must hold at least those.
  bytes.insert(bytes.begin() + 2, segments.begin(), segments.end());
  return bytes;
}

uint64_t Fnv1a(const uint8_t* bytes, size_t size, uint64_t hash) {
  // The hash carries over between calls, so hashing row by row equals hashing the joined bytes,
  // and a size of 0 returns it unchanged.
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

std::wstring DataFile(const std::wstring& name) { return TestDataFile(L"imaging/" + name); }

codecs::OutputBytes ReadBytes(const std::wstring& path) {
  std::string contents;
  EXPECT_TRUE(platform::ReadWholeFile(path, contents)) << platform::ToUtf8(path);
  return codecs::OutputBytes(contents.begin(), contents.end());
}

bool WriteBytes(const std::wstring& path, const codecs::OutputBytes& bytes) {
  FILE* file = platform::OpenFile(path, "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first so that the file is closed even after a short write; buffered bytes may
  // fail only at this point.
  return std::fclose(file) == 0 && ok;
}

}  // namespace codectest

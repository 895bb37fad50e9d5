#include "imaging/formats/ImageFormats.h"

#include <algorithm>

#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"

// Each entry names only the fields it sets; the others keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

constexpr int32_t kSmallFormatSide = 255;  // WBMP and ICO sizes are single bytes
constexpr int32_t kWebpSide = 16383;       // WebP sides are 14-bit numbers
// OpenJPEG decodes into 32-bit samples per component: four for colour with alpha.
constexpr uint32_t kOpenJpegBytesPerPixel = 16;
// libheif holds the decoded planes (three bytes a pixel at 4:4:4) and the RGBA picture it
// converts them to.
constexpr uint32_t kLibheifBytesPerPixel = 7;
// What the encoders hold beside the picture, measured on a photo of 3000 x 2000: OpenJPEG
// its 32-bit samples, wavelet bands and code-blocks; libaom its frames and analysis
// buffers; libjxl its floating-point planes; libwebp its YUV planes and tokens.
constexpr uint32_t kOpenJpegEncodingBytesPerPixel = 21;
constexpr uint32_t kLibaomEncodingBytesPerPixel = 21;
constexpr uint32_t kLibjxlEncodingBytesPerPixel = 48;
constexpr uint32_t kLibwebpEncodingBytesPerPixel = 9;
// The readers' bounds in pixels per byte of file, for formats that count bytes: eight
// 1-bit pixels a byte.
constexpr uint64_t kPngPixelsPerByte = 8 * codecs::kMaxDeflateBytesPerByte;
constexpr uint64_t kTiffPixelsPerByte = 8 * codecs::kMaxModernBytesPerByte;
constexpr uint64_t kRawBitmapPixelsPerByte = 8;  // WBMP and PNM bitmaps
// One byte a sample at the least.
constexpr uint64_t kPgxPixelsPerByte = 1;
// WBMP: at its largest, kMaxPixels rows of one pixel, a byte each, after a header of at
// most ten bytes.
constexpr uint64_t kLargestWbmpFile = 10 + codecs::kMaxPixels;

// WebP and AVIF code colours (YUV, or RGB in lossless WebP) from every picture, grey ones
// included.
imaging::PixelKind ColoursAlways(const CxImage&) { return imaging::PixelKind::Colour; }

// Most camera raws are TIFF files whose first page is a thumbnail: the raw reader takes them.
bool TiffButNoRaw(const FileHead& head) { return codecs::IsTiffFile(head) && !codecs::IsRawFile(head); }

// LibRaw develops a raw holding its 16-bit sensor data and four 16-bit samples a pixel
// besides the picture.
constexpr uint32_t kLibRawBytesPerPixel = 10;

// Formats with a clear signature first; TGA, PCX and WBMP, whose signatures are weak,
// only after them; the JPEG 2000 family last. Formats added later go at the end.
const std::vector<ImageFormat>& Table() {
  static const std::vector<ImageFormat> table{
      {.typeCode = kImageNone,
       .name = "no format",
       .listPosition = 0,
       .description = L"Remain original format",
       .cliName = L"keep",
       .cannotWrite = "Encode: Unknown format"},
      {.typeCode = kImageBmp,
       .name = "BMP",
       .listPosition = 1,
       .description = L"BMP files",
       .extension = L".bmp",
       .filter = L"*.bmp",
       .cliName = L"bmp",
       .signature = codecs::IsBmpFile,
       .probeSize = codecs::ProbeBmpSize,
       .read = codecs::DecodeBmp,
       .readerPixelsPerByte = codecs::kMaxPixelsPerCompressedByte,
       .write = codecs::EncodeBmp,
       .writableDepths = {1, 4, 8, 24}},
      {.typeCode = kImageJpg,
       .name = "JPEG",
       .listPosition = 3,
       .description = L"JPG files",
       .extension = L".jpg",
       .filter = L"*.jpg;*.jpeg",
       .cliName = L"jpg",
       .signature = codecs::IsJpegFile,
       .probeSize = codecs::ProbeJpegSize,
       .read = codecs::DecodeJpeg,
       .readScaled = codecs::DecodeJpegScaled,
       .readerPixelsPerByte = codecs::kMaxArithmeticJpegPixelsPerByte,
       .write = codecs::EncodeJpeg,
       .writableDepths = {8, 24},  // 8 bits with the grey ramp only
       .depthRule = DepthRule::Always24,
       .lossy = true,
       .carriesProfile = true,
       .storedPixels = codecs::JpegStoredPixels,
       .carriesMetadata = {.exif = true, .xmp = true, .iptc = true},
       .exifResolution = true},
      {.typeCode = kImageIco,
       .name = "ICO",
       .listPosition = 5,
       .description = L"ICO CUR files",
       .extension = L".ico",
       .filter = L"*.ico;*.cur",
       .cliName = L"ico",
       .signature = codecs::IsIcoFile,
       .read = codecs::DecodeIco,
       .readerPixelsPerByte = kPngPixelsPerByte,  // an icon image may be a PNG file
       .write = codecs::EncodeIco,
       .writableDepths = {1, 4, 8, 24},
       .largestSide = kSmallFormatSide},
      {.typeCode = kImageGif,
       .name = "GIF",
       .listPosition = 2,
       .description = L"GIF files",
       .extension = L".gif",
       .filter = L"*.gif",
       .cliName = L"gif",
       .signature = codecs::IsGifFile,
       .probeSize = codecs::ProbeGifSize,
       .probeFrames = codecs::ProbeGifFrames,
       .read = codecs::DecodeGif,
       .readScaled = codecs::DecodeGifWith,
       .readerPixelsPerByte = codecs::kMaxPixelsPerCompressedByte,
       .write = codecs::EncodeGif,
       .writableDepths = {1, 4, 8, 24},
       .depthRule = DepthRule::AtMost8,
       .holdsFrames = true},
      {.typeCode = kImagePng,
       .name = "PNG",
       .listPosition = 4,
       .description = L"PNG files",
       .extension = L".png",
       .filter = L"*.png",
       .cliName = L"png",
       .signature = codecs::IsPngFile,
       .probeSize = codecs::ProbePngSize,
       .probeFrames = codecs::ProbePngFrames,
       .read = codecs::DecodePng,
       .readScaled = codecs::DecodePngWith,
       .readerPixelsPerByte = kPngPixelsPerByte,
       .write = codecs::EncodePng,
       .writableDepths = {1, 4, 8, 24},
       .holdsFrames = true,
       .carriesProfile = true,
       .storedPixels = codecs::PngStoredPixels,
       .carriesMetadata = {.exif = true, .xmp = true}},
      {.typeCode = kImageTif,
       .name = "TIFF",
       .listPosition = 6,
       .description = L"TIF files",
       .extension = L".tif",
       .filter = L"*.tif;*.tiff",
       .cliName = L"tif",
       .signature = TiffButNoRaw,
       .probeSize = codecs::ProbeTiffSize,
       .read = codecs::DecodeTiff,
       .readScaled = codecs::DecodeTiffWith,
       .readerPixelsPerByte = kTiffPixelsPerByte,
       .write = codecs::EncodeTiff,
       .writableDepths = {1, 4, 8, 24},
       .holdsFrames = true,
       .lossy = true,  // JPEG compression for 24 bits
       .carriesProfile = true,
       .storedPixels = codecs::TiffStoredPixels,
       .carriesMetadata = {.exif = true, .xmp = true, .iptc = true}},
      {.typeCode = kImageTga,
       .name = "TGA",
       .listPosition = 7,
       .description = L"TGA files",
       .extension = L".tga",
       .filter = L"*.tga",
       .cliName = L"tga",
       .signature = codecs::IsTgaFile,
       .probeSize = codecs::ProbeTgaSize,
       .read = codecs::DecodeTga,
       .readerPixelsPerByte = codecs::kMaxPixelsPerCompressedByte,
       .write = codecs::EncodeTga,
       .writableDepths = {8, 24},
       .depthRule = DepthRule::AtLeast5},
      {.typeCode = kImagePcx,
       .name = "PCX",
       .listPosition = 8,
       .description = L"PCX files",
       .extension = L".pcx",
       .filter = L"*.pcx",
       .cliName = L"pcx",
       .signature = codecs::IsPcxFile,
       .probeSize = codecs::ProbePcxSize,
       .read = codecs::DecodePcx,
       .readerPixelsPerByte = codecs::kMaxPixelsPerCompressedByte,
       .write = codecs::EncodePcx,
       .writableDepths = {1, 4, 8, 24}},
      {.typeCode = kImageWbmp,
       .name = "WBMP",
       .listPosition = 12,
       .description = L"WBMP files",
       .extension = L".wbmp",
       .filter = L"*.wbmp",
       .cliName = L"wbmp",
       .signature = codecs::IsWbmpFile,
       .probeSize = codecs::ProbeWbmpSize,
       .read = codecs::DecodeWbmp,
       .readerPixelsPerByte = kRawBitmapPixelsPerByte,
       .largestFile = kLargestWbmpFile,
       .write = codecs::EncodeWbmp,
       .writableDepths = {1},
       .depthRule = DepthRule::DitheredTo1,
       .largestSide = kSmallFormatSide},
      // Listed although it cannot be written: choosing it skips every file.
      {.typeCode = kImageWmf,
       .name = "WMF/EMF",
       .listPosition = 14,
       .description = L"WMF EMF files",
       .extension = L".wmf",
       .filter = L"*.wmf,*.emf",
       .cliName = L"wmf",
       .signature = codecs::IsMetafile,
       .read = codecs::DecodeMetafile,
       .cannotWrite = "Save WMF not supported"},
      {.typeCode = kImageJp2,
       .name = "JP2",
       .listPosition = 13,
       .description = L"JP2 files",
       .extension = L".jp2",
       .filter = L"*.j2k;*.jp2",
       .cliName = L"jp2",
       .signature = codecs::IsJp2File,
       .probeSize = codecs::ProbeJp2Size,
       .decodingBytesPerPixel = kOpenJpegBytesPerPixel,
       .read = codecs::DecodeJp2,
       .write = codecs::EncodeJp2,
       .encodingBytesPerPixel = kOpenJpegEncodingBytesPerPixel,
       .writableDepths = {8, 24},  // 8 bits with the grey ramp only
       .depthRule = DepthRule::Always24,
       .lossy = true},
      {.typeCode = kImageJpc,
       .name = "JPEG 2000 code stream",
       .listPosition = 9,
       .description = L"JPC files",
       .extension = L".j2c",
       .filter = L"*.j2c;*.jpc",
       .cliName = L"j2c",
       .signature = codecs::IsJpcFile,
       .probeSize = codecs::ProbeJpcSize,
       .decodingBytesPerPixel = kOpenJpegBytesPerPixel,
       .read = codecs::DecodeJpc,
       .write = codecs::EncodeJpc,
       .encodingBytesPerPixel = kOpenJpegEncodingBytesPerPixel,
       .writableDepths = {8, 24},  // 8 bits with the grey ramp only
       .depthRule = DepthRule::Always24,
       .lossy = true},
      {.typeCode = kImagePgx,
       .name = "PGX",
       .listPosition = 10,
       .description = L"PGX files",
       .extension = L".pgx",
       .filter = L"*.pgx",
       .cliName = L"pgx",
       .signature = codecs::IsPgxFile,
       .read = codecs::DecodePgx,
       .readerPixelsPerByte = kPgxPixelsPerByte,
       .write = codecs::EncodePgx,
       .writableDepths = {8},  // with the grey ramp only
       .depthRule = DepthRule::Grey16},
      {.typeCode = kImagePnm,
       .name = "PNM",
       .listPosition = 11,
       .description = L"PNM files",
       .extension = L".pnm",
       .filter = L"*.pnm;*.pgm;*.ppm",
       .cliName = L"pnm",
       .signature = codecs::IsPnmFile,
       .probeSize = codecs::ProbePnmSize,
       .read = codecs::DecodePnm,
       .readerPixelsPerByte = kRawBitmapPixelsPerByte,
       .write = codecs::EncodePnm,
       .writableDepths = {8, 24},  // 8 bits with the grey ramp only
       .depthRule = DepthRule::Always24},
      // Read and written, but not offered in the list.
      {.typeCode = kImageRas,
       .name = "Sun raster",
       .extension = L".ras",
       .filter = L"*.ras",
       .signature = codecs::IsRasFile,
       .probeSize = codecs::ProbeRasSize,
       .read = codecs::DecodeRas,
       .readerPixelsPerByte = codecs::kMaxPixelsPerCompressedByte,
       .write = codecs::EncodeRas,
       .writableDepths = {8, 24}},  // 8 bits with the grey ramp only
      // Lossless up to 8 bits per pixel, lossy at the save quality for 24.
      {.typeCode = kImageWebp,
       .name = "WebP",
       .listPosition = 15,
       .description = L"WebP files",
       .extension = L".webp",
       .filter = L"*.webp",
       .cliName = L"webp",
       .signature = codecs::IsWebpFile,
       .probeSize = codecs::ProbeWebpSize,
       .probeFrames = codecs::ProbeWebpFrames,
       .read = codecs::DecodeWebp,
       .readScaled = codecs::DecodeWebpWith,
       .readerPixelsPerByte = codecs::kMaxBlockCodedPixelsPerByte,
       .write = codecs::EncodeWebp,
       .encodingBytesPerPixel = kLibwebpEncodingBytesPerPixel,
       .writableDepths = {1, 4, 8, 24},
       .largestSide = kWebpSide,
       .holdsFrames = true,
       .lossy = true,
       .carriesProfile = true,
       .storedPixels = ColoursAlways,
       .carriesMetadata = {.exif = true, .xmp = true}},
      // Read only, and not offered in the list.
      {.typeCode = kImageHeif,
       .name = "HEIF",
       .filter = L"*.heic;*.heif",
       .signature = codecs::IsHeifFile,
       .probeSize = codecs::ProbeHeifSize,
       .decodingBytesPerPixel = kLibheifBytesPerPixel,
       .read = codecs::DecodeHeif,
       .readerPixelsPerByte = codecs::kMaxBlockCodedPixelsPerByte,
       .cannotWrite = "Save HEIF not supported"},
      // Lossy at the save quality, whatever the picture's depth.
      {.typeCode = kImageAvif,
       .name = "AVIF",
       .listPosition = 16,
       .description = L"AVIF files",
       .extension = L".avif",
       .filter = L"*.avif",
       .cliName = L"avif",
       .signature = codecs::IsAvifFile,
       .probeSize = codecs::ProbeHeifSize,
       .decodingBytesPerPixel = kLibheifBytesPerPixel,
       .read = codecs::DecodeAvif,
       .readerPixelsPerByte = codecs::kMaxAv1PixelsPerByte,
       .write = codecs::EncodeAvif,
       .encodingBytesPerPixel = kLibaomEncodingBytesPerPixel,
       .writableDepths = {24},
       .depthRule = DepthRule::Always24,
       .largestSide = codecs::kAvifMaxSide,
       .lossy = true,
       .carriesProfile = true,
       .storedPixels = ColoursAlways,
       .carriesMetadata = {.exif = true, .xmp = true}},
      // Lossless up to 8 bits per pixel, lossy at the save quality for 24.
      {.typeCode = kImageJxl,
       .name = "JPEG XL",
       .listPosition = 17,
       .description = L"JPEG XL files",
       .extension = L".jxl",
       .filter = L"*.jxl",
       .cliName = L"jxl",
       .signature = codecs::IsJxlFile,
       .probeSize = codecs::ProbeJxlSize,
       .read = codecs::DecodeJxl,
       .readerPixelsPerByte = codecs::kMaxBlockCodedPixelsPerByte,
       .write = codecs::EncodeJxl,
       .encodingBytesPerPixel = kLibjxlEncodingBytesPerPixel,
       .writableDepths = {1, 4, 8, 24},
       .lossy = true,
       .carriesProfile = true,
       .storedPixels = codecs::JxlStoredPixels,
       .carriesMetadata = {.exif = true, .xmp = true}},
      // Read only, and not offered in the list.
      {.typeCode = kImageRaw,
       .name = "Camera RAW",
       .filter = L"*.dng;*.cr2;*.cr3;*.crw;*.nef;*.nrw;*.arw;*.srf;*.sr2;*.raf;*.orf;*.rw2;*.rwl;*.pef;*.srw;*.iiq;"
                 L"*.3fr;*.erf;*.kdc;*.dcr;*.mos;*.mrw;*.x3f",
       .signature = codecs::IsRawFile,
       .probeSize = codecs::ProbeRawSize,
       .decodingBytesPerPixel = kLibRawBytesPerPixel,
       .read = codecs::DecodeRaw,
       .readScaled = codecs::DecodeRawWith,
       .readerPixelsPerByte = codecs::kMaxRawPixelsPerByte,
       .cannotWrite = "Save RAW not supported"},
  };
  return table;
}

}  // namespace

int32_t EffectiveDepth(DepthRule rule, int32_t requestedBpp) {
  switch (rule) {
    case DepthRule::Requested:
      return requestedBpp;
    case DepthRule::AtMost8:
      return std::min(requestedBpp, 8);
    case DepthRule::AtLeast5:
      return std::max(requestedBpp, 5);
    case DepthRule::Always24:
      return 24;
    case DepthRule::Grey16:
      return 16;
    case DepthRule::DitheredTo1:
      return 1;
  }
  return requestedBpp;
}

uint32_t ImageFormat::OutputType(uint32_t loadedType) const {
  return typeCode == kImageNone ? loadedType : typeCode;
}

std::wstring ImageFormat::ResultExtension() const {
  std::wstring result = extension;
  result.erase(std::remove(result.begin(), result.end(), L'.'), result.end());
  return result;
}

std::span<const ImageFormat> ImageFormats() { return Table(); }

const ImageFormat& ImageFormatOf(uint32_t typeCode) {
  const std::vector<ImageFormat>& table = Table();
  const auto found = std::find_if(table.begin(), table.end(),
                                  [typeCode](const ImageFormat& format) { return format.typeCode == typeCode; });
  return found != table.end() ? *found : table.front();
}

// TIFF through libtiff: the first page in (palette and grey pages as palette pictures,
// everything else through libtiff's RGBA reader); one page out, compressed by bit count.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "imaging/picture/PixelRows.h"
#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"
#include "imaging/formats/common/MemoryFile.h"
#include "imaging/formats/tiff/TiffMetadata.h"
#include "imaging/formats/tiff/TiffSamples.h"
#include "imaging/metadata/TiffFileMetadata.h"

namespace codecs {
namespace {

// --- Errors and the in-memory file ---------------------------------------------------

// libtiff's messages for one open file. Warnings are dropped; nothing goes to stderr.
struct TiffErrors {
  bool failed = false;
  char message[256] = "";
};

// The first failure names the cause.
void KeepFailure(TiffErrors& errors, const char* module, const char* text) {
  if (!errors.failed) {
    std::snprintf(errors.message, sizeof errors.message, "%s: %s", module != nullptr ? module : "TIFF", text);
  }
  errors.failed = true;
}

int ErrorHandler(TIFF*, void* userData, const char* module, const char* format, va_list arguments) {
  char text[200];
  std::vsnprintf(text, sizeof text, format, arguments);
  KeepFailure(*static_cast<TiffErrors*>(userData), module, text);
  return 1;
}

// libjpeg's warnings for a JPEG-compressed strip that ran out or broke, after which the
// rest of the strip is painted grey; libtiff passes them on as warnings.
bool WarningLosesData(const char* text) {
  constexpr const char* kLosingData[] = {"Premature end of JPEG", "Corrupt JPEG data: premature end",
                                         "Corrupt JPEG data: bad ", "Corrupt JPEG data: found marker"};
  return std::any_of(std::begin(kLosingData), std::end(kLosingData),
                     [text](const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; });
}

// Other warnings are dropped; those that mean lost rows fail the file like errors.
int WarningHandler(TIFF*, void* userData, const char* module, const char* format, va_list arguments) {
  char text[200];
  std::vsnprintf(text, sizeof text, format, arguments);
  if (WarningLosesData(text)) KeepFailure(*static_cast<TiffErrors*>(userData), module, text);
  return 1;
}

// Messages libtiff reports without a file handle would otherwise go to stderr.
void SilenceGlobalHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t length) {
  if (length <= 0) return 0;
  return static_cast<tmsize_t>(static_cast<MemoryFile*>(handle)->Read(buffer, static_cast<size_t>(length)));
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t length) {
  if (length < 0 || !static_cast<MemoryFile*>(handle)->Write(buffer, static_cast<size_t>(length))) return -1;
  return length;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  uint64_t base = 0;
  if (whence == SEEK_CUR) base = file->Position();
  if (whence == SEEK_END) base = file->Size();
  return file->Seek(base + offset) ? file->Position() : static_cast<toff_t>(-1);
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<MemoryFile*>(handle)->Size(); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// No single allocation of a hostile file may exceed this.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t{1} << 30;

// An open TIFF on a memory file, closed when it goes.
class TiffFile {
 public:
  TiffFile(MemoryFile& file, const char* mode) {
    SilenceGlobalHandlers();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return;
    TIFFOpenOptionsSetErrorHandlerExtR(options, ErrorHandler, &errors_);
    TIFFOpenOptionsSetWarningHandlerExtR(options, WarningHandler, &errors_);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
    tiff_ = TIFFClientOpenExt("memory", mode, &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                              UnmapProc, options);
    TIFFOpenOptionsFree(options);
  }
  ~TiffFile() {
    if (tiff_ != nullptr) TIFFClose(tiff_);
  }
  TiffFile(const TiffFile&) = delete;
  TiffFile& operator=(const TiffFile&) = delete;

  TIFF* get() const { return tiff_; }
  bool Failed() const { return tiff_ == nullptr || errors_.failed; }
  const char* Message(const char* fallback) const { return errors_.message[0] != '\0' ? errors_.message : fallback; }

 private:
  TiffErrors errors_;
  TIFF* tiff_ = nullptr;
};

// --- Reading -------------------------------------------------------------------------

struct TiffPage {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bitsPerSample = 1;
  uint16_t samplesPerPixel = 1;
  uint16_t photometric = PHOTOMETRIC_MINISWHITE;
  uint16_t planar = PLANARCONFIG_CONTIG;
  uint16_t extraSamples = 0;
  uint16_t firstExtraType = EXTRASAMPLE_UNSPECIFIED;
  bool tiled = false;
};

TiffPage ReadPage(TIFF* tiff) {
  TiffPage page;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &page.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &page.height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &page.bitsPerSample);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &page.samplesPerPixel);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &page.planar);
  uint16_t* extraTypes = nullptr;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &page.extraSamples, &extraTypes);
  if (page.extraSamples > 0 && extraTypes != nullptr) page.firstExtraType = extraTypes[0];
  if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &page.photometric) == 0 && page.samplesPerPixel >= 3) {
    page.photometric = PHOTOMETRIC_RGB;
  }
  page.tiled = TIFFIsTiled(tiff) != 0;
  return page;
}

bool IsFaxCompression(uint16_t compression) {
  return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTRLEW ||
         compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4;
}

// Best case of the page's compression, in decoded units per stored byte, and the units
// the page's size is counted in (DecodeLimits.h): CCITT fax codes need at least one bit
// per row, JPEG at least one bit per 8 x 8 block, the byte-oriented codecs are bounded
// by their format.
struct CompressionBound {
  uint64_t decoded;
  uint64_t maxPerByte;
};

CompressionBound BoundOf(uint16_t compression, const TiffPage& page) {
  if (IsFaxCompression(compression)) return {page.height, 8};
  const uint64_t pixels = uint64_t{page.width} * page.height;
  const uint64_t bytes = (uint64_t{page.width} * page.bitsPerSample * page.samplesPerPixel + 7) / 8 * page.height;
  switch (compression) {
    case COMPRESSION_NONE:
      return {bytes, 1};
    case COMPRESSION_PACKBITS:
      return {bytes, kMaxPackBitsBytesPerByte};
    case COMPRESSION_LZW:
      return {bytes, kMaxPixelsPerCompressedByte};
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
      return {bytes, kMaxDeflateBytesPerByte};
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG:
      return {pixels, kMaxJpegPixelsPerByte};
    default:
      return {bytes, kMaxModernBytesPerByte};
  }
}

// The bytes of the page's strips or tiles that lie inside the file, at most the file's
// size (strips that share their data count once). A table of more strips than the file
// has bytes cannot be in the file: such a page holds nothing.
uint64_t StoredPageBytes(TIFF* tiff, uint64_t fileSize) {
  const uint32_t pieces = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
  if (pieces > fileSize) return 0;
  uint64_t stored = 0;
  for (uint32_t i = 0; i < pieces && stored < fileSize; ++i) {
    const uint64_t offset = TIFFGetStrileOffset(tiff, i);
    if (offset < fileSize) stored += std::min(TIFFGetStrileByteCount(tiff, i), fileSize - offset);
  }
  return std::min(stored, fileSize);
}

// The page's claimed size against the data its strips hold, before anything is allocated.
// Fax codes are defined for one bit per pixel, and code a blank row in a bit or two:
// pages that claim more samples under them are refused, or a few hundred bytes could
// ask for hundreds of megabytes of pixels.
bool CheckPageSize(TIFF* tiff, const TiffPage& page, uint64_t fileSize, CxImage& image) {
  uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  if (IsFaxCompression(compression) && page.bitsPerSample * page.samplesPerPixel != 1) {
    return DecodeFailure(image, "TIFF: fax compression of more than one bit per pixel");
  }
  const CompressionBound bound = BoundOf(compression, page);
  return CheckClaimedSize(image, "TIFF", page.width, page.height, bound.decoded, StoredPageBytes(tiff, fileSize),
                          bound.maxPerByte);
}

bool HasAlphaSample(const TiffPage& page) {
  return page.extraSamples == 1 &&
         (page.firstExtraType == EXTRASAMPLE_ASSOCALPHA || page.firstExtraType == EXTRASAMPLE_UNASSALPHA);
}

// How a page is read: palette and grey pages of up to 8 bits (16-bit grey cut to 8),
// alone or with one alpha sample beside 8-bit values, keep their indices; 8-bit RGB,
// with or without alpha, is read as stored; everything else goes through libtiff's RGBA
// reader and becomes 24 bits.
enum class PageKind { kIndexed, kRgb, kThroughRgba };

PageKind KindOf(const TiffPage& page) {
  const bool scanlines = !page.tiled && (page.samplesPerPixel == 1 || page.planar == PLANARCONFIG_CONTIG);
  if (!scanlines) return PageKind::kThroughRgba;
  const uint16_t bits = page.bitsPerSample;
  const bool grey = page.photometric == PHOTOMETRIC_MINISWHITE || page.photometric == PHOTOMETRIC_MINISBLACK;
  if (grey || page.photometric == PHOTOMETRIC_PALETTE) {
    const bool depth = bits == 1 || bits == 2 || bits == 4 || bits == 8 || (bits == 16 && grey);
    const bool samples = page.samplesPerPixel == 1 || (page.samplesPerPixel == 2 && bits == 8 && HasAlphaSample(page));
    return depth && samples ? PageKind::kIndexed : PageKind::kThroughRgba;
  }
  const bool rgb = page.photometric == PHOTOMETRIC_RGB && bits == 8 &&
                   (page.samplesPerPixel == 3 || (page.samplesPerPixel == 4 && HasAlphaSample(page)));
  return rgb ? PageKind::kRgb : PageKind::kThroughRgba;
}

// 16-bit values to 8 bits, rounded.
uint8_t To8Bits(uint32_t value) { return static_cast<uint8_t>((value * 255 + 32767) / 65535); }

void SetIndexedPalette(TIFF* tiff, const TiffPage& page, CxImage& image) {
  const uint32_t entries = 1u << std::min<uint16_t>(page.bitsPerSample, 8);
  if (page.photometric == PHOTOMETRIC_PALETTE) {
    uint16_t* red = nullptr;
    uint16_t* green = nullptr;
    uint16_t* blue = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) == 0) return;
    // Some writers store 8-bit values in the 16-bit colour map.
    bool eightBit = true;
    for (uint32_t i = 0; i < entries; ++i) eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
    for (uint32_t i = 0; i < entries; ++i) {
      const RgbQuad colour = eightBit ? RgbQuad{static_cast<uint8_t>(blue[i]), static_cast<uint8_t>(green[i]),
                                                static_cast<uint8_t>(red[i]), 0}
                                      : RgbQuad{To8Bits(blue[i]), To8Bits(green[i]), To8Bits(red[i]), 0};
      image.SetPaletteColor(static_cast<uint8_t>(i), colour);
    }
    return;
  }
  for (uint32_t i = 0; i < entries; ++i) {
    auto level = static_cast<uint8_t>(i * 255 / (entries - 1));
    if (page.photometric == PHOTOMETRIC_MINISWHITE) level = static_cast<uint8_t>(255 - level);
    image.SetPaletteColor(static_cast<uint8_t>(i), RgbQuad{level, level, level, 0});
  }
}

// Colour stored premultiplied by alpha, back to colour and alpha apart.
uint8_t Unpremultiply(uint32_t value, uint32_t alpha) {
  if (alpha == 0 || alpha == 255) return static_cast<uint8_t>(value);
  return static_cast<uint8_t>(std::min<uint32_t>(255, (value * 255 + alpha / 2) / alpha));
}

void StoreIndexedRow(const uint8_t* line, const TiffPage& page, CxImage& image, uint32_t row) {
  uint8_t* target = image.GetBits(row);
  const uint32_t width = image.GetWidth();
  if (page.samplesPerPixel == 2) {
    uint8_t* alpha = image.AlphaGetPointer(0, row);
    for (uint32_t x = 0; x < width; ++x) {
      target[x] = line[2 * x];
      alpha[x] = line[2 * x + 1];
    }
  } else if (page.bitsPerSample == 16) {
    const auto* samples = reinterpret_cast<const uint16_t*>(line);
    for (uint32_t x = 0; x < width; ++x) target[x] = To8Bits(samples[x]);
  } else if (page.bitsPerSample == 2) {
    for (uint32_t x = 0; x < width; ++x) {
      imaging::WriteIndex(target, x, 4, static_cast<uint8_t>((line[x / 4] >> (6 - 2 * (x % 4))) & 3));
    }
  } else {
    std::memcpy(target, line, (size_t{width} * page.bitsPerSample + 7) / 8);
  }
}

void StoreRgbRow(const uint8_t* line, const TiffPage& page, CxImage& image, uint32_t row) {
  uint8_t* target = image.GetBits(row);
  uint8_t* alpha = image.AlphaGetPointer(0, row);
  const bool premultiplied = page.firstExtraType == EXTRASAMPLE_ASSOCALPHA;
  for (uint32_t x = 0; x < image.GetWidth(); ++x, target += 3, line += page.samplesPerPixel) {
    const uint8_t a = alpha != nullptr ? line[3] : 255;
    target[0] = premultiplied ? Unpremultiply(line[2], a) : line[2];
    target[1] = premultiplied ? Unpremultiply(line[1], a) : line[1];
    target[2] = premultiplied ? Unpremultiply(line[0], a) : line[0];
    if (alpha != nullptr) alpha[x] = a;
  }
}

bool ReadScanlines(TiffFile& tiff, const TiffPage& page, PageKind kind, CxImage& image) {
  const uint32_t bits = kind == PageKind::kRgb ? 24 : page.bitsPerSample == 16 ? 8 : page.bitsPerSample;
  if (!CreateDecodedPicture(image, "TIFF", page.width, page.height, bits, kImageTif)) return false;
  // KindOf lets a second or fourth sample through only when it is alpha.
  const bool alpha = page.samplesPerPixel == 2 || page.samplesPerPixel == 4;
  if (alpha && !image.AlphaCreate()) {
    return DecodeFailure(image, "TIFF: out of memory");
  }
  if (kind == PageKind::kIndexed) SetIndexedPalette(tiff.get(), page, image);
  const uint64_t lineBytes = TIFFScanlineSize64(tiff.get());
  const uint64_t needed = (uint64_t{page.width} * page.bitsPerSample * page.samplesPerPixel + 7) / 8;
  if (lineBytes < needed) return DecodeFailure(image, "TIFF: unexpected scanline size");
  std::vector<uint8_t> line(lineBytes);
  for (uint32_t y = 0; y < page.height; ++y) {
    if (TIFFReadScanline(tiff.get(), line.data(), y, 0) < 0 || tiff.Failed()) {
      return DecodeFailure(image, tiff.Message("TIFF: cannot read scanline"));
    }
    const uint32_t row = page.height - 1 - y;
    if (kind == PageKind::kIndexed) {
      StoreIndexedRow(line.data(), page, image, row);
    } else {
      StoreRgbRow(line.data(), page, image, row);
    }
  }
  return true;
}

// The colour of CMYK inks as libtiff's RGBA reader gives it for 8-bit samples.
void StoreCmyk(const uint8_t* inks, uint8_t* target) {
  const uint32_t white = 255u - inks[3];
  target[0] = static_cast<uint8_t>(white * (255u - inks[2]) / 255u);
  target[1] = static_cast<uint8_t>(white * (255u - inks[1]) / 255u);
  target[2] = static_cast<uint8_t>(white * (255u - inks[0]) / 255u);
}

// Pages the RGBA reader refuses (odd depths, 16-bit CMYK, floating point), from their
// samples scaled to 8 bits: grey becomes an 8-bit grey picture, RGB and CMYK 24 bits;
// an alpha sample right after the colour becomes the alpha plane.
bool ReadThroughSamples(TiffFile& tiff, const TiffPage& page, CxImage& image) {
  uint16_t inkSet = INKSET_CMYK;
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_INKSET, &inkSet);
  const bool grey = page.photometric == PHOTOMETRIC_MINISBLACK || page.photometric == PHOTOMETRIC_MINISWHITE;
  const bool cmyk = page.photometric == PHOTOMETRIC_SEPARATED && inkSet == INKSET_CMYK;
  const uint32_t colours = grey ? 1 : page.photometric == PHOTOMETRIC_RGB ? 3 : cmyk ? 4 : 0;
  if (colours == 0 || page.samplesPerPixel < colours) {
    return DecodeFailure(image, "TIFF: cannot read pages of photometric interpretation " +
                                    std::to_string(page.photometric) + " with " +
                                    std::to_string(page.samplesPerPixel) + " samples of " +
                                    std::to_string(page.bitsPerSample) + " bits");
  }
  TiffSamples samples;
  std::string reason;
  if (!ReadTiffSamples(tiff.get(), samples, reason) || tiff.Failed()) {
    return DecodeFailure(image, tiff.Message(reason.c_str()));
  }
  const bool alpha = page.samplesPerPixel == colours + 1 && HasAlphaSample(page);
  const bool premultiplied = alpha && page.firstExtraType == EXTRASAMPLE_ASSOCALPHA;
  if (!CreateDecodedPicture(image, "TIFF", page.width, page.height, grey ? 8 : 24, kImageTif) ||
      (alpha && !image.AlphaCreate())) {
    return DecodeFailure(image, "TIFF: out of memory");
  }
  if (grey) image.SetGrayPalette();
  for (uint32_t y = 0; y < page.height; ++y) {
    const uint32_t row = page.height - 1 - y;
    uint8_t* target = image.GetBits(row);
    uint8_t* alphaRow = alpha ? image.AlphaGetPointer(0, row) : nullptr;
    for (uint32_t x = 0; x < page.width; ++x) {
      const uint8_t* pixel = samples.Pixel(x, y);
      const uint8_t a = alpha ? pixel[colours] : 255;
      if (alphaRow != nullptr) alphaRow[x] = a;
      if (grey) {
        const uint8_t level = page.photometric == PHOTOMETRIC_MINISWHITE ? static_cast<uint8_t>(255 - pixel[0]) : pixel[0];
        target[x] = premultiplied ? Unpremultiply(level, a) : level;
      } else if (cmyk) {
        StoreCmyk(pixel, target + 3 * x);
      } else {
        for (uint32_t c = 0; c < 3; ++c) target[3 * x + c] = premultiplied ? Unpremultiply(pixel[2 - c], a) : pixel[2 - c];
      }
    }
  }
  return true;
}

// libtiff's RGBA reader hands alpha out premultiplied. Layouts it refuses are read from
// their samples.
bool ReadThroughRgba(TiffFile& tiff, const TiffPage& page, CxImage& image) {
  char message[1024] = "";
  TIFFRGBAImage reader;
  if (TIFFRGBAImageOK(tiff.get(), message) == 0 || TIFFRGBAImageBegin(&reader, tiff.get(), 1, message) == 0) {
    return ReadThroughSamples(tiff, page, image);
  }
  const bool alpha = reader.alpha != 0;
  bool ok = CreateDecodedPicture(image, "TIFF", page.width, page.height, 24, kImageTif) &&
            (!alpha || image.AlphaCreate());
  std::vector<uint32_t> raster;
  if (ok) {
    raster.resize(size_t{page.width} * page.height);
    // Rows as stored, bottom row first; the page's orientation is applied by Load, for
    // every kind of page alike.
    reader.orientation = ORIENTATION_TOPLEFT;
    reader.req_orientation = ORIENTATION_BOTLEFT;
    ok = TIFFRGBAImageGet(&reader, raster.data(), page.width, page.height) != 0 && !tiff.Failed();
  }
  TIFFRGBAImageEnd(&reader);
  if (!ok) return DecodeFailure(image, tiff.Message(image.GetLastError()));

  for (uint32_t y = 0; y < page.height; ++y) {
    const uint32_t* source = raster.data() + size_t{y} * page.width;
    uint8_t* target = image.GetBits(y);
    uint8_t* alphaRow = alpha ? image.AlphaGetPointer(0, y) : nullptr;
    for (uint32_t x = 0; x < page.width; ++x, target += 3) {
      const uint32_t pixel = source[x];
      const uint32_t a = alpha ? TIFFGetA(pixel) : 255;
      target[0] = Unpremultiply(TIFFGetB(pixel), a);
      target[1] = Unpremultiply(TIFFGetG(pixel), a);
      target[2] = Unpremultiply(TIFFGetR(pixel), a);
      if (alphaRow != nullptr) alphaRow[x] = static_cast<uint8_t>(a);
    }
  }
  return true;
}

int32_t RoundDpi(double value) {
  if (!(value >= 1.0) || value > 1e6) return 0;
  return static_cast<int32_t>(value + 0.5);
}

// Resolution in inches or centimetres; a resolution without a unit is only an aspect ratio.
void SetResolution(TIFF* tiff, CxImage& image) {
  float x = 0;
  float y = 0;
  uint16_t unit = RESUNIT_INCH;
  if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) == 0 || TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) == 0) return;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  const double scale = unit == RESUNIT_INCH ? 1.0 : unit == RESUNIT_CENTIMETER ? 2.54 : 0.0;
  const int32_t xDpi = RoundDpi(x * scale);
  const int32_t yDpi = RoundDpi(y * scale);
  if (xDpi <= 0 || yDpi <= 0) return;
  image.SetXDPI(xDpi);
  image.SetYDPI(yDpi);
}

// Tag 274 belongs to the file's own directory: the EXIF block made from that directory
// (TiffFileMetadata.h) repeats it. Without the tag, or with a value outside 1 to 8, the
// rows lie upright.
void SetOrientation(TIFF* tiff, CxImage& image) {
  uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
  const bool known = orientation >= ORIENTATION_TOPLEFT && orientation <= ORIENTATION_LEFTBOT;
  image.SetStatedOrientation(static_cast<uint8_t>(known ? orientation : ORIENTATION_TOPLEFT));
}

void ApplyIccProfile(TIFF* tiff, CxImage& image) {
  uint32_t length = 0;
  void* profile = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &length, &profile) == 0 || profile == nullptr) return;
  const auto* bytes = static_cast<const uint8_t*>(profile);
  image.SetIccProfile(std::vector<uint8_t>(bytes, bytes + length));
}

// --- Writing -------------------------------------------------------------------------

// 1-bit pages are min-is-white: 0 must be the lighter entry, else every bit is inverted.
bool MustInvertBits(const CxImage& image) {
  const RgbQuad first = image.GetPaletteColor(0);
  const RgbQuad second = image.GetPaletteColor(1);
  return imaging::GreyLevel(first.red, first.green, first.blue) <
         imaging::GreyLevel(second.red, second.green, second.blue);
}

struct TiffLayout {
  uint16_t samplesPerPixel = 1;
  uint16_t bitsPerSample = 8;
  uint16_t photometric = PHOTOMETRIC_RGB;
  uint16_t compression = COMPRESSION_JPEG;
  bool alpha = false;
  bool invertBits = false;
};

TiffLayout PlanLayout(const CxImage& image) {
  TiffLayout layout;
  const uint16_t bpp = image.GetBpp();
  layout.alpha = image.AlphaIsValid() && (bpp == 24 || bpp == 8);
  if (bpp == 24) {
    layout.samplesPerPixel = layout.alpha ? 4 : 3;
    return layout;
  }
  layout.bitsPerSample = bpp;
  layout.samplesPerPixel = layout.alpha ? 2 : 1;
  if (bpp == 1) {
    layout.photometric = PHOTOMETRIC_MINISWHITE;
    layout.compression = COMPRESSION_CCITTFAX4;
    layout.invertBits = MustInvertBits(image);
  } else {
    layout.photometric = image.IsGrayScale() ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE;
    layout.compression = COMPRESSION_LZW;
  }
  return layout;
}

void FillScanline(const CxImage& image, const TiffLayout& layout, uint32_t row, std::vector<uint8_t>& line) {
  const uint8_t* source = image.GetBits(row);
  const uint8_t* alpha = layout.alpha ? image.AlphaGetPointer(0, row) : nullptr;
  const uint32_t width = image.GetWidth();
  if (image.GetBpp() == 24) {
    uint8_t* target = line.data();
    for (uint32_t x = 0; x < width; ++x, source += 3) {
      *target++ = source[2];
      *target++ = source[1];
      *target++ = source[0];
      if (alpha != nullptr) *target++ = alpha[x];
    }
  } else if (alpha != nullptr) {
    for (uint32_t x = 0; x < width; ++x) {
      line[2 * x] = source[x];
      line[2 * x + 1] = alpha[x];
    }
  } else {
    std::memcpy(line.data(), source, line.size());
    if (layout.invertBits) {
      for (uint8_t& byte : line) byte = static_cast<uint8_t>(~byte);
    }
  }
}

bool WriteTags(TIFF* tiff, const CxImage& image, const EncodeExtras& extras, const TiffLayout& layout) {
  bool ok = TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0) && TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.GetWidth()) &&
            TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.GetHeight()) &&
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bitsPerSample) &&
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samplesPerPixel) &&
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric) &&
            TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression) &&
            TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
            TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(image.GetXDPI())) &&
            TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(image.GetYDPI()));
  if (layout.alpha) {
    const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    ok = ok && TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  const std::span<const uint8_t> profile = extras.iccProfile;
  if (!profile.empty()) {
    ok = ok && TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(profile.size()), profile.data());
  }
  if (layout.compression == COMPRESSION_LZW && layout.bitsPerSample == 8) {
    ok = ok && TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  }
  uint32_t rowsPerStrip = TIFFDefaultStripSize(tiff, 0);
  if (layout.compression == COMPRESSION_JPEG) {
    ok = ok && TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, static_cast<int>(extras.quality));
    rowsPerStrip = (rowsPerStrip + 7) / 8 * 8;
  }
  ok = ok && TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  if (layout.photometric == PHOTOMETRIC_PALETTE) {
    std::vector<uint16_t> red(image.GetNumColors());
    std::vector<uint16_t> green(red.size());
    std::vector<uint16_t> blue(red.size());
    const RgbQuad* palette = image.GetPalette();
    for (size_t i = 0; i < red.size(); ++i) {
      red[i] = static_cast<uint16_t>(palette[i].red * 257);
      green[i] = static_cast<uint16_t>(palette[i].green * 257);
      blue[i] = static_cast<uint16_t>(palette[i].blue * 257);
    }
    ok = ok && TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  }
  return ok;
}

// One page in a directory of its own; the metadata goes with the first page only.
bool WritePage(TiffFile& tiff, const CxImage& page, const EncodeExtras& extras, const TiffMetadataLinks* links) {
  const TiffLayout layout = PlanLayout(page);
  bool ok = WriteTags(tiff.get(), page, extras, layout) &&
            (links == nullptr || SetPageMetadata(tiff.get(), extras.metadata, *links));
  std::vector<uint8_t> line(ok ? TIFFScanlineSize64(tiff.get()) : 0);
  for (uint32_t y = 0; ok && y < page.GetHeight(); ++y) {
    FillScanline(page, layout, page.GetHeight() - 1 - y, line);
    ok = TIFFWriteScanline(tiff.get(), line.data(), y, 0) >= 0;
  }
  return ok && TIFFWriteDirectory(tiff.get()) != 0 && !tiff.Failed();
}

// The page of the current directory.
bool DecodePage(TiffFile& tiff, uint64_t fileSize, CxImage& image) {
  const TiffPage page = ReadPage(tiff.get());
  if (!CheckPageSize(tiff.get(), page, fileSize, image)) return false;
  const PageKind kind = KindOf(page);
  const bool read = kind == PageKind::kThroughRgba ? ReadThroughRgba(tiff, page, image)
                                                   : ReadScanlines(tiff, page, kind, image);
  if (!read) return false;
  SetResolution(tiff.get(), image);
  SetOrientation(tiff.get(), image);
  ApplyIccProfile(tiff.get(), image);
  return true;
}

// The directories after the first that are pages of the document: those of the main
// chain, except reduced-resolution copies of a page (SubIFDs lie outside the chain).
// All the pages together are held to the pixel limits before any is decoded; a chain
// that loops back or breaks off is refused. Leaves the first directory current.
bool FindFurtherPages(TiffFile& tiff, std::vector<tdir_t>& pages, CxImage& image) {
  TIFF* file = tiff.get();
  uint32_t width = 0;
  uint32_t height = 0;
  TIFFGetField(file, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(file, TIFFTAG_IMAGELENGTH, &height);
  uint64_t pixels = uint64_t{width} * height;
  while (TIFFLastDirectory(file) == 0) {
    if (TIFFReadDirectory(file) == 0 || tiff.Failed()) {
      return DecodeFailure(image, tiff.Message("TIFF: the chain of pages loops or is damaged"));
    }
    uint32_t subfileType = 0;
    TIFFGetField(file, TIFFTAG_SUBFILETYPE, &subfileType);
    if ((subfileType & FILETYPE_REDUCEDIMAGE) != 0) continue;
    width = height = 0;
    TIFFGetField(file, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(file, TIFFTAG_IMAGELENGTH, &height);
    pixels += uint64_t{width} * height;
    if (pixels > kMaxPixels) {
      return DecodeFailure(image, "TIFF: " + std::to_string(pages.size() + 2) + " pages are too large together");
    }
    pages.push_back(TIFFCurrentDirectory(file));
  }
  if (!pages.empty() && TIFFSetDirectory(file, 0) == 0) return DecodeFailure(image, tiff.Message("TIFF: damaged file"));
  return true;
}

}  // namespace

bool IsTiffFile(const FileHead& head) {
  const FileBytes file = head.Bytes();
  if (file.size() < 8) return false;
  const bool little = file[0] == 'I' && file[1] == 'I' && (file[2] == 42 || file[2] == 43) && file[3] == 0;
  const bool big = file[0] == 'M' && file[1] == 'M' && file[2] == 0 && (file[3] == 42 || file[3] == 43);
  return little || big;
}

bool DecodeTiff(FileBytes file, CxImage& image) { return DecodeTiffWith(file, LoadOptions(), image); }

bool DecodeTiffWith(FileBytes file, const LoadOptions& options, CxImage& image) {
  if (!IsTiffFile(file)) return DecodeFailure(image, "Not a TIFF file");
  MemoryFile memory(file);
  TiffFile tiff(memory, "rm");
  if (tiff.Failed()) return DecodeFailure(image, tiff.Message("TIFF: cannot open file"));
  std::vector<tdir_t> further;
  if (!FindFurtherPages(tiff, further, image) || !DecodePage(tiff, file.size(), image)) return false;
  image.SetMetadata(imaging::TiffFileMetadata(file));
  if (!options.KeepsFurtherFrames(kImageTif)) return true;
  for (const tdir_t directory : further) {
    CxImage page;
    if (TIFFSetDirectory(tiff.get(), directory) == 0 || !DecodePage(tiff, file.size(), page)) {
      return DecodeFailure(image, page.GetLastError()[0] != '\0' ? page.GetLastError()
                                                                 : tiff.Message("TIFF: damaged page"));
    }
    image.AddFrame(std::move(page));
  }
  return true;
}

imaging::PixelKind TiffStoredPixels(const CxImage& image) {
  const uint16_t photometric = PlanLayout(image).photometric;
  const bool colour = photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_PALETTE;
  return colour ? imaging::PixelKind::Colour : imaging::PixelKind::Grey;
}

bool EncodeTiff(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error) {
  if (!RequirePicture(image, error)) return false;
  OutputBytes written;
  MemoryFile memory(written);
  {
    TiffFile tiff(memory, TiffWriteMode(extras.metadata));
    TiffMetadataLinks links;
    bool ok = !tiff.Failed() && PlaceExifBlock(memory, extras.metadata, links);
    for (uint32_t i = 0; ok && i < image.GetFrameCount(); ++i) {
      ok = WritePage(tiff, image.GetFrame(i), extras, i == 0 ? &links : nullptr);
    }
    if (!ok) {
      error = tiff.Message("Error saving TIFF file");
      return false;
    }
  }
  out.insert(out.end(), written.begin(), written.end());
  return true;
}

}  // namespace codecs

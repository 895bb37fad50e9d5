// JPEG through libjpeg: greyscale, colour and CMYK files in; 24-bit or grey pictures out,
// or the header alone (JpegHeader.h).
#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"
#include "imaging/formats/jpeg/JpegHeader.h"
#include "imaging/formats/jpeg/JpegMetadata.h"
#include "imaging/metadata/MetadataBlocks.h"
#include "imaging/picture/Resolution.h"

namespace codecs {
namespace {

// libjpeg reports a fatal error through error_exit, which must not return: it jumps back
// to the setjmp of the call under way, keeping the library's message. Warnings are not
// printed; those that mean compressed data was lost count as errors (see LosesData), so
// a damaged file is refused rather than converted with its missing part painted grey.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JumpWithMessage(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

void ErrorExit(j_common_ptr cinfo) { JumpWithMessage(cinfo); }

// Warnings after which libjpeg fills the rest of a scan (or of a restart interval) with
// flat grey: the data ran out, hit a marker, or could not be decoded. Stray bytes before
// a marker (JWRN_EXTRANEOUS_DATA) and the other warnings lose no rows and stay harmless.
bool LosesData(int code) {
  switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
      return true;
    default:
      return false;
  }
}

void EmitMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && LosesData(cinfo->err->msg_code)) JumpWithMessage(cinfo);
  if (level < 0) cinfo->err->num_warnings++;
}

void OutputMessage(j_common_ptr) {}

void InstallErrors(JpegErrors& errors) {
  jpeg_std_error(&errors.manager);
  errors.manager.error_exit = ErrorExit;
  errors.manager.emit_message = EmitMessage;
  errors.manager.output_message = OutputMessage;
  errors.message[0] = '\0';
}

constexpr uint8_t kStartOfImage[] = {0xFF, 0xD8};
constexpr int kIccMarker = JPEG_APP0 + 2;
constexpr int kDensityDotsPerInch = 1;
constexpr int kDensityDotsPerCentimetre = 2;

// The JFIF density; Load puts the EXIF block's resolution, where it states one, over it.
void ReadResolution(const jpeg_decompress_struct& cinfo, JpegHeader& header) {
  // A density without a unit only gives the pixel aspect ratio, not a resolution.
  if (!cinfo.saw_JFIF_marker || cinfo.X_density == 0 || cinfo.Y_density == 0) return;
  if (cinfo.density_unit == kDensityDotsPerInch) {
    header.xDpi = cinfo.X_density;
    header.yDpi = cinfo.Y_density;
  } else if (cinfo.density_unit == kDensityDotsPerCentimetre) {
    header.xDpi = imaging::DotsPerCentimetreToInch(cinfo.X_density);
    header.yDpi = imaging::DotsPerCentimetreToInch(cinfo.Y_density);
  }
}

// The orientation Load will turn the picture by: JPEG's container states none, so it is
// the EXIF block's, read as Load reads it (the other blocks play no part).
uint8_t UprightOrientation(const JpegHeader& header) {
  PictureMetadata exifBlock;
  exifBlock.exif = header.metadata.exif;
  imaging::ExifFacts exif;
  imaging::ReadableMetadata(std::move(exifBlock), exif);
  return exif.orientation;
}

// Orientations 5 to 8 turn the picture a quarter: its upright width is the stored height.
bool SwapsSides(uint8_t orientation) { return orientation >= 5 && orientation <= 8; }

bool Covers(PixelSize size, PixelSize needed) { return size.width >= needed.width && size.height >= needed.height; }

// The smallest of libjpeg's reduced scales (1/8, 1/4, 1/2) whose output, upright, still
// covers the size the picture will be resampled to; the full size when none does, or when
// that size is the whole picture (a picture of one pixel is one pixel at every scale).
// Which way the picture stands takes reading the EXIF block, which Load reads anyway, so
// the size is asked for both ways first: a picture read whole either way (as every JPEG
// is without fast shrink) is read whole without it.
void ChooseScale(jpeg_decompress_struct& cinfo, const JpegHeader& header, const LoadOptions& options) {
  const PixelSize stored{header.width, header.height};
  const PixelSize turned{header.height, header.width};
  const PixelSize neededStored = options.resampledSize(kImageJpg, stored);
  const PixelSize neededTurned = options.resampledSize(kImageJpg, turned);
  if (Covers(neededStored, stored) && Covers(neededTurned, turned)) return;
  const bool swapped = SwapsSides(UprightOrientation(header));
  const PixelSize whole = swapped ? turned : stored;
  const PixelSize needed = swapped ? neededTurned : neededStored;
  if (Covers(needed, whole)) return;
  for (const unsigned int denominator : {8u, 4u, 2u}) {
    cinfo.scale_num = 1;
    cinfo.scale_denom = denominator;
    jpeg_calc_output_dimensions(&cinfo);
    const PixelSize scaled = swapped ? PixelSize{cinfo.output_height, cinfo.output_width}
                                     : PixelSize{cinfo.output_width, cinfo.output_height};
    if (Covers(scaled, needed)) return;
  }
  cinfo.scale_denom = 1;
  jpeg_calc_output_dimensions(&cinfo);
}

// The colour profile, which libjpeg puts together from its APP2 chunks in sequence order;
// it answers false when a chunk is missing, repeated or numbered against the count.
void ApplyIccProfile(jpeg_decompress_struct& cinfo, CxImage& image) {
  JOCTET* data = nullptr;
  unsigned int length = 0;
  if (!jpeg_read_icc_profile(&cinfo, &data, &length)) return;
  const std::unique_ptr<JOCTET, void (*)(void*)> owned(data, std::free);
  image.SetIccProfile(std::vector<uint8_t>(data, data + length));
}

// Four-channel files hold inverted CMYK as Adobe writes it; the stored values combine
// directly: blue = K x Y / 255, green = K x M / 255, red = K x C / 255.
void CmykRowToBgr(const JSAMPLE* cmyk, uint8_t* bgr, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    const unsigned k = cmyk[3];
    bgr[0] = static_cast<uint8_t>(k * cmyk[2] / 255);
    bgr[1] = static_cast<uint8_t>(k * cmyk[1] / 255);
    bgr[2] = static_cast<uint8_t>(k * cmyk[0] / 255);
  }
}

// The frame's 8 x 8 blocks over all components; each costs the entropy coder at least
// one bit, and a progressive file holds their coefficients in memory at 128 bytes each.
uint64_t FrameBlocks(const jpeg_decompress_struct& cinfo) {
  uint64_t blocks = 0;
  for (int c = 0; c < cinfo.num_components; ++c) {
    const jpeg_component_info& component = cinfo.comp_info[c];
    blocks += uint64_t{component.width_in_blocks} * component.height_in_blocks;
  }
  return blocks;
}

// The frame must plausibly come out of the file: 64 samples per block against the best
// case of the file's entropy coding (DecodeLimits.h).
bool CheckFrameSize(const jpeg_decompress_struct& cinfo, FileBytes file, CxImage& image) {
  const uint64_t maxPerByte = cinfo.arith_code ? kMaxArithmeticJpegPixelsPerByte : kMaxJpegPixelsPerByte;
  return CheckClaimedSize(image, "JPEG", cinfo.output_width, cinfo.output_height, FrameBlocks(cinfo) * 64,
                          file.size(), maxPerByte);
}

// libjpeg may keep the whole frame's coefficients (progressive files; a quarter more for
// rounding up to whole MCU rows) besides its row buffers, which take a few dozen rows of
// every component. Anything beyond that for a checked frame is refused, not allocated.
void LimitLibraryMemory(jpeg_decompress_struct& cinfo) {
  constexpr uint64_t kWorkingRows = 256;
  constexpr uint64_t kFixedBuffers = uint64_t{64} << 20;
  const uint64_t coefficients = FrameBlocks(cinfo) * DCTSIZE2 * sizeof(JCOEF);
  const uint64_t rowBytes = uint64_t{cinfo.output_width} * std::max(cinfo.num_components, 4);
  cinfo.mem->max_memory_to_use =
      static_cast<long>(coefficients + coefficients / 4 + kWorkingRows * rowBytes + kFixedBuffers);
}

// A progressive file is decoded scan by scan, each scan a pass over every block of the
// components it holds, so its scan count, not its size, decides the work: a flat picture
// of 4096 x 4096 takes 64 KB for a thousand scans and 8 s to decode. Encoders write 6 scans
// for grey and 10 for colour (libjpeg's progression), Photoshop 3 to 5; a script that gave
// every one of the 64 coefficients of each component a scan of its own would need 64 per
// component. That many are allowed, which bounds the work to 64 passes over the frame; a
// file that starts a scan beyond them fails before it is decoded.
constexpr int kMostScansPerComponent = 64;

struct ScanLimit {
  jpeg_progress_mgr manager;
  int mostScans;
};

// libjpeg calls this between the steps of reading its input, the start of every scan
// among them.
void CheckScanCount(j_common_ptr common) {
  const auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
  const auto* limit = reinterpret_cast<const ScanLimit*>(common->progress);
  if (cinfo->input_scan_number <= limit->mostScans) return;
  auto* errors = reinterpret_cast<JpegErrors*>(common->err);
  std::snprintf(errors->message, sizeof errors->message, "JPEG: more than %d scans, too many for %d %s",
                limit->mostScans, cinfo->num_components, cinfo->num_components == 1 ? "component" : "components");
  std::longjmp(errors->jump, 1);
}

bool IsCmyk(const jpeg_decompress_struct& cinfo) {
  return cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
}

// Reads the header of `file` into `cinfo`, set up for decoding, and into `header`; false,
// with the reason in `image`, for a frame the file cannot hold. Runs under the caller's
// setjmp, and like every libjpeg call there keeps all it makes in its arguments.
bool ReadHeader(FileBytes file, jpeg_decompress_struct& cinfo, JpegHeader& header, CxImage& image) {
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
  KeepMetadataMarkers(cinfo);
  jpeg_save_markers(&cinfo, kIccMarker, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);

  const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  cinfo.out_color_space = grey ? JCS_GRAYSCALE : IsCmyk(cinfo) ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_calc_output_dimensions(&cinfo);
  if (!CheckFrameSize(cinfo, file, image)) return false;
  header.width = cinfo.output_width;
  header.height = cinfo.output_height;
  header.bpp = grey ? 8 : 24;
  header.recompressible = cinfo.data_precision == 8 && !cinfo.arith_code &&
                          (cinfo.num_components == 1 || cinfo.num_components == 3);
  ReadResolution(cinfo, header);
  // The EXIF block also says how the rows lie; Load reads it and turns the picture.
  header.metadata = ReadJpegMetadata(cinfo);
  return true;
}

bool ReadHeaderOnly(FileBytes file, jpeg_decompress_struct& cinfo, JpegErrors& errors, JpegHeader& header,
                    CxImage& failure) {
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const bool read = ReadHeader(file, cinfo, header, failure);
  jpeg_destroy_decompress(&cinfo);
  return read;
}

std::atomic<uint64_t> pixelDecodes{0};

// Everything between setjmp and the last libjpeg call lives in `cinfo`, `header`,
// `image` or the plain `scanLimit`, so the jump leaves no C++ object half-destroyed. With
// options that ask for a size, the frame may be decoded at a reduced scale.
bool ReadJpeg(FileBytes file, const LoadOptions& options, jpeg_decompress_struct& cinfo, JpegErrors& errors,
              JpegHeader& header, CxImage& image) {
  ScanLimit scanLimit{};
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return DecodeFailure(image, errors.message);
  }
  if (!ReadHeader(file, cinfo, header, image)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (options.resampledSize) ChooseScale(cinfo, header, options);
  LimitLibraryMemory(cinfo);
  const bool cmyk = IsCmyk(cinfo);
  // Every row is written below: libjpeg delivers each one whole, also for a stream cut short.
  if (!CreateDecodedPicture(image, "JPEG", cinfo.output_width, cinfo.output_height, header.bpp, kImageJpg,
                            CxImage::Rows::kFilledByCaller)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (cinfo.scale_denom != 1) image.SetFileSize(header.width, header.height);
  if (header.bpp == 8) image.SetGrayPalette();
  // The file's resolution, also for a reduced scale: it describes the photo, not the pixels.
  image.SetXDPI(header.xDpi);
  image.SetYDPI(header.yDpi);
  ApplyIccProfile(cinfo, image);
  image.SetMetadata(std::move(header.metadata));

  scanLimit.manager.progress_monitor = CheckScanCount;
  scanLimit.mostScans = kMostScansPerComponent * cinfo.num_components;
  cinfo.progress = &scanLimit.manager;
  pixelDecodes.fetch_add(1, std::memory_order_relaxed);
  jpeg_start_decompress(&cinfo);
  JSAMPARRAY cmykRow = cmyk ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                         cinfo.output_width * 4, 1)
                            : nullptr;
  const uint32_t height = image.GetHeight();
  while (cinfo.output_scanline < cinfo.output_height) {
    uint8_t* row = image.GetBits(height - 1 - cinfo.output_scanline);
    JSAMPROW target = cmyk ? cmykRow[0] : row;
    jpeg_read_scanlines(&cinfo, &target, 1);
    if (cmyk) CmykRowToBgr(cmykRow[0], row, image.GetWidth());
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// Compressed bytes go straight into the caller's vector through a fixed buffer. A vector
// that cannot grow becomes libjpeg's out-of-memory error.
struct VectorDestination {
  jpeg_destination_mgr manager;
  OutputBytes* out;
  JOCTET buffer[65536];
};

void AppendBuffered(j_compress_ptr cinfo, size_t count) {
  auto* destination = reinterpret_cast<VectorDestination*>(cinfo->dest);
  bool grown = true;
  try {
    destination->out->insert(destination->out->end(), destination->buffer, destination->buffer + count);
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  if (!grown) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  destination->manager.next_output_byte = destination->buffer;
  destination->manager.free_in_buffer = sizeof destination->buffer;
}

void InitDestination(j_compress_ptr cinfo) { AppendBuffered(cinfo, 0); }

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  AppendBuffered(cinfo, sizeof VectorDestination::buffer);
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  AppendBuffered(cinfo, sizeof VectorDestination::buffer - cinfo->dest->free_in_buffer);
}

// The colour profile in APP2 chunks, split by libjpeg as the ICC specification for JPEG
// asks.
void WriteIccProfile(jpeg_compress_struct& cinfo, std::span<const uint8_t> profile) {
  if (profile.empty()) return;
  jpeg_write_icc_profile(&cinfo, profile.data(), static_cast<unsigned int>(profile.size()));
}

bool WriteJpeg(const CxImage& image, const EncodeExtras& extras, jpeg_compress_struct& cinfo, JpegErrors& errors,
               VectorDestination& destination, std::string& error) {
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    error = errors.message;
    return false;
  }
  jpeg_create_compress(&cinfo);
  destination.manager.init_destination = InitDestination;
  destination.manager.empty_output_buffer = EmptyOutputBuffer;
  destination.manager.term_destination = TermDestination;
  cinfo.dest = &destination.manager;

  const bool grey = JpegStoredPixels(image) == imaging::PixelKind::Grey;
  cinfo.image_width = image.GetWidth();
  cinfo.image_height = image.GetHeight();
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, extras.quality, FALSE);
  cinfo.density_unit = kDensityDotsPerInch;
  cinfo.X_density = static_cast<UINT16>(std::clamp(image.GetXDPI(), 1, 65535));
  cinfo.Y_density = static_cast<UINT16>(std::clamp(image.GetYDPI(), 1, 65535));

  jpeg_start_compress(&cinfo, TRUE);
  WriteExifAndXmp(cinfo, extras.metadata);
  WriteIccProfile(cinfo, extras.iccProfile);
  WriteIptc(cinfo, extras.metadata);
  const uint32_t height = image.GetHeight();
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.GetBits(height - 1 - cinfo.next_scanline));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

bool IsJpegFile(const FileHead& head) {
  const FileBytes file = head.Bytes();
  return file.size() >= sizeof kStartOfImage && std::memcmp(file.data(), kStartOfImage, sizeof kStartOfImage) == 0;
}

bool DecodeJpeg(FileBytes file, CxImage& image) { return DecodeJpegScaled(file, {}, image); }

bool DecodeJpegScaled(FileBytes file, const LoadOptions& options, CxImage& image) {
  if (!IsJpegFile(file)) return DecodeFailure(image, "Not a JPEG file");
  JpegErrors errors;
  InstallErrors(errors);
  jpeg_decompress_struct cinfo;
  cinfo.err = &errors.manager;
  JpegHeader header;
  return ReadJpeg(file, options, cinfo, errors, header, image);
}

std::optional<JpegHeader> ReadJpegHeader(FileBytes file) {
  if (!IsJpegFile(file)) return std::nullopt;
  JpegErrors errors;
  InstallErrors(errors);
  jpeg_decompress_struct cinfo;
  cinfo.err = &errors.manager;
  JpegHeader header;
  CxImage failure;
  if (!ReadHeaderOnly(file, cinfo, errors, header, failure)) return std::nullopt;
  return header;
}

uint64_t JpegPixelDecodes() { return pixelDecodes.load(std::memory_order_relaxed); }

imaging::PixelKind JpegStoredPixels(const CxImage& image) {
  return image.GetBpp() == 8 ? imaging::PixelKind::Grey : imaging::PixelKind::Colour;
}

bool EncodeJpeg(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error) {
  if (!RequirePicture(image, error)) return false;
  if (image.GetBpp() != 24 && !(image.GetBpp() == 8 && image.IsGrayScale())) {
    error = "JPEG can save only RGB or GreyScale images";
    return false;
  }
  JpegErrors errors;
  InstallErrors(errors);
  jpeg_compress_struct cinfo;
  cinfo.err = &errors.manager;
  const size_t start = out.size();
  VectorDestination destination;
  destination.out = &out;
  if (WriteJpeg(image, extras, cinfo, errors, destination, error)) return true;
  out.resize(start);
  return false;
}

}  // namespace codecs

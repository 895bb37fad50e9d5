// JPEG 2000 through OpenJPEG: JP2 files and bare code streams (J2C/JPC), in and out.
#include <openjpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"
#include "imaging/formats/jpeg2000/Jpeg2000Tiles.h"
#include "imaging/formats/common/MemoryFile.h"

namespace codecs {
namespace {

constexpr uint8_t kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
constexpr uint8_t kCodeStreamSignature[] = {0xFF, 0x4F, 0xFF, 0x51};
constexpr uint32_t kMaxComponents = 64;
// Samples of all components together: those of the largest picture with colour and
// alpha (4 GiB as OpenJPEG stores them), a cap against absurd headers only; how many
// pictures fit in memory at once is the caller's business.
constexpr uint64_t kMaxSamples = 4 * kMaxPixels;
// Fewer resolution levels for small pictures: the smallest level must stay one pixel.
constexpr int kResolutionLevels = 6;

bool StartsWith(FileBytes file, const uint8_t* signature, size_t length) {
  return file.size() >= length && std::memcmp(file.data(), signature, length) == 0;
}

// --- Messages ------------------------------------------------------------------------

struct OpenJpegErrors {
  char message[256] = "";
};

void ErrorCallback(const char* message, void* userData) {
  auto* errors = static_cast<OpenJpegErrors*>(userData);
  if (errors->message[0] != '\0') return;  // the first message names the cause
  std::snprintf(errors->message, sizeof errors->message, "JPEG 2000: %s", message);
  const size_t length = std::strlen(errors->message);
  if (length > 0 && errors->message[length - 1] == '\n') errors->message[length - 1] = '\0';
}

void QuietCallback(const char*, void*) {}

void InstallHandlers(opj_codec_t* codec, OpenJpegErrors& errors) {
  opj_set_error_handler(codec, ErrorCallback, &errors);
  opj_set_warning_handler(codec, QuietCallback, nullptr);
  opj_set_info_handler(codec, QuietCallback, nullptr);
}

// --- Streams over memory -------------------------------------------------------------

// OpenJPEG marks the end of input and a failed write with (OPJ_SIZE_T)-1.
constexpr OPJ_SIZE_T kStreamFailed = static_cast<OPJ_SIZE_T>(-1);

OPJ_SIZE_T ReadStream(void* buffer, OPJ_SIZE_T count, void* userData) {
  const size_t read = static_cast<MemoryFile*>(userData)->Read(buffer, count);
  return read == 0 ? kStreamFailed : read;
}

OPJ_SIZE_T WriteStream(void* buffer, OPJ_SIZE_T count, void* userData) {
  return static_cast<MemoryFile*>(userData)->Write(buffer, count) ? count : kStreamFailed;
}

OPJ_OFF_T SkipStream(OPJ_OFF_T count, void* userData) {
  auto* file = static_cast<MemoryFile*>(userData);
  const int64_t target = static_cast<int64_t>(file->Position()) + count;
  return target >= 0 && file->Seek(static_cast<uint64_t>(target)) ? count : -1;
}

OPJ_BOOL SeekStream(OPJ_OFF_T position, void* userData) {
  return position >= 0 && static_cast<MemoryFile*>(userData)->Seek(static_cast<uint64_t>(position)) ? OPJ_TRUE
                                                                                                      : OPJ_FALSE;
}

// Codec, stream and image of one call, released whatever way it ends.
struct OpenJpegSession {
  opj_codec_t* codec = nullptr;
  opj_stream_t* stream = nullptr;
  opj_image_t* image = nullptr;
  OpenJpegErrors errors;

  OpenJpegSession() = default;
  OpenJpegSession(const OpenJpegSession&) = delete;
  OpenJpegSession& operator=(const OpenJpegSession&) = delete;
  ~OpenJpegSession() {
    if (stream != nullptr) opj_stream_destroy(stream);
    if (codec != nullptr) opj_destroy_codec(codec);
    if (image != nullptr) opj_image_destroy(image);
  }

  bool OpenStream(MemoryFile& file, bool input) {
    stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, input ? OPJ_TRUE : OPJ_FALSE);
    if (stream == nullptr) return false;
    opj_stream_set_user_data(stream, &file, nullptr);
    if (input) {
      opj_stream_set_user_data_length(stream, file.Size());
      opj_stream_set_read_function(stream, ReadStream);
    } else {
      opj_stream_set_write_function(stream, WriteStream);
    }
    opj_stream_set_skip_function(stream, SkipStream);
    opj_stream_set_seek_function(stream, SeekStream);
    return true;
  }

  const char* Message(const char* fallback) const { return errors.message[0] != '\0' ? errors.message : fallback; }
};

// --- Reading -------------------------------------------------------------------------

bool SameGrid(const opj_image_comp_t& a, const opj_image_comp_t& b) {
  return a.w == b.w && a.h == b.h && a.dx == b.dx && a.dy == b.dy;
}

// Samples of a component as unsigned values of `bits` bits: signed samples are shifted
// up, and depths other than the picture's are scaled to 8 bits (OpenJPEG has no colour
// profile conversion of its own; scaling keeps the full range).
class ComponentReader {
 public:
  ComponentReader(const opj_image_comp_t& component, bool scaleTo8) : component_(component) {
    const uint32_t precision = std::clamp<uint32_t>(component.prec, 1, 31);
    maximum_ = (int64_t{1} << precision) - 1;
    offset_ = component.sgnd ? int64_t{1} << (precision - 1) : 0;
    scale_ = scaleTo8 && precision != 8;
  }

  uint8_t At(uint32_t x, uint32_t y) const {
    const int64_t value = std::clamp<int64_t>(int64_t{component_.data[size_t{y} * component_.w + x]} + offset_, 0,
                                              maximum_);
    return static_cast<uint8_t>(scale_ ? (value * 255 + maximum_ / 2) / maximum_ : value);
  }

 private:
  const opj_image_comp_t& component_;
  int64_t maximum_ = 255;
  int64_t offset_ = 0;
  bool scale_ = false;
};

// An alpha component right after the colour (or grey) ones becomes the alpha plane.
const opj_image_comp_t* AlphaComponent(const opj_image_t& decoded, uint32_t colourComponents) {
  if (decoded.numcomps <= colourComponents) return nullptr;
  const opj_image_comp_t& candidate = decoded.comps[colourComponents];
  return candidate.alpha != 0 && candidate.data != nullptr && SameGrid(candidate, decoded.comps[0]) ? &candidate
                                                                                                     : nullptr;
}

bool FillPicture(const opj_image_t& decoded, uint32_t type, CxImage& image) {
  const opj_image_comp_t& first = decoded.comps[0];
  const bool colour = decoded.numcomps >= 3 && SameGrid(first, decoded.comps[1]) &&
                      SameGrid(first, decoded.comps[2]) && first.prec == decoded.comps[1].prec &&
                      first.prec == decoded.comps[2].prec && decoded.comps[1].data != nullptr &&
                      decoded.comps[2].data != nullptr;
  // Grey depths the picture can hold keep their values; others are scaled to 8 bits.
  const bool keepDepth = !colour && (first.prec == 1 || first.prec == 4 || first.prec == 8);
  const uint32_t bits = colour ? 24 : keepDepth ? first.prec : 8;
  if (!CreateDecodedPicture(image, "JPEG 2000", first.w, first.h, bits, type)) return false;
  const opj_image_comp_t* alpha = AlphaComponent(decoded, colour ? 3 : 1);
  if (alpha != nullptr && !image.AlphaCreate()) return DecodeFailure(image, "JPEG 2000: out of memory");

  const uint32_t width = image.GetWidth();
  const uint32_t height = image.GetHeight();
  if (colour) {
    const ComponentReader red(decoded.comps[0], true);
    const ComponentReader green(decoded.comps[1], true);
    const ComponentReader blue(decoded.comps[2], true);
    for (uint32_t y = 0; y < height; ++y) {
      uint8_t* row = image.GetBits(height - 1 - y);
      for (uint32_t x = 0; x < width; ++x, row += 3) {
        row[0] = blue.At(x, y);
        row[1] = green.At(x, y);
        row[2] = red.At(x, y);
      }
    }
  } else {
    image.SetGrayPalette();
    const ComponentReader grey(first, !keepDepth);
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) image.SetPixelIndex(x, height - 1 - y, grey.At(x, y));
    }
  }
  if (alpha != nullptr) {
    const ComponentReader values(*alpha, true);
    for (uint32_t y = 0; y < height; ++y) {
      uint8_t* row = image.AlphaGetPointer(0, height - 1 - y);
      for (uint32_t x = 0; x < width; ++x) row[x] = values.At(x, y);
    }
  }
  return true;
}

// The header's canvas within the picture limits, and the samples OpenJPEG will allocate
// for it (four bytes each, every component) within a fixed sanity cap, before it
// allocates them. A few hundred bytes can truly code a flat picture of any size, so the
// canvas is not weighed against the file's size.
bool CheckCanvasSize(const opj_image_t& header, CxImage& image) {
  if (header.x1 <= header.x0 || header.y1 <= header.y0) {
    return DecodeFailure(image, "JPEG 2000: width and height must be greater than zero");
  }
  const uint64_t width = header.x1 - header.x0;
  const uint64_t height = header.y1 - header.y0;
  if (!CheckPictureSize(image, "JPEG 2000", width, height)) return false;
  uint64_t samples = 0;
  for (uint32_t c = 0; c < header.numcomps; ++c) samples += uint64_t{header.comps[c].w} * header.comps[c].h;
  if (samples > kMaxSamples) {
    return DecodeFailure(image, "JPEG 2000: picture size " + std::to_string(width) + " x " + std::to_string(height) +
                                    " with " + std::to_string(header.numcomps) + " components is too large");
  }
  return true;
}

bool Decode(FileBytes file, OPJ_CODEC_FORMAT format, uint32_t type, CxImage& image) {
  // OpenJPEG would leave a missing tile's area flat; its header reading also sets up every
  // tile the size header lays out, which a few hundred bytes can make tens of thousands.
  if (const char* fault = CodeStreamFault(file)) return DecodeFailure(image, fault);
  MemoryFile memory(file);
  OpenJpegSession session;
  session.codec = opj_create_decompress(format);
  if (session.codec == nullptr || !session.OpenStream(memory, true)) return DecodeFailure(image, "JPEG 2000: out of memory");
  InstallHandlers(session.codec, session.errors);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(session.codec, &parameters) ||
      !opj_read_header(session.stream, session.codec, &session.image) || session.image == nullptr) {
    return DecodeFailure(image, session.Message("JPEG 2000: cannot read header"));
  }
  const opj_image_t& header = *session.image;
  if (header.numcomps == 0) return DecodeFailure(image, "JPEG 2000: no components");
  if (header.numcomps > kMaxComponents) return DecodeFailure(image, "JPEG 2000: more than 64 components");
  if (!CheckCanvasSize(header, image)) return false;
  // Strict decoding fails on a code stream cut short instead of leaving the rest flat.
  opj_decoder_set_strict_mode(session.codec, OPJ_TRUE);
  if (!opj_decode(session.codec, session.stream, session.image) ||
      !opj_end_decompress(session.codec, session.stream)) {
    return DecodeFailure(image, session.Message("JPEG 2000: cannot decode"));
  }
  if (session.image->comps[0].data == nullptr) return DecodeFailure(image, "JPEG 2000: no picture data");
  return FillPicture(*session.image, type, image);
}

// --- Writing -------------------------------------------------------------------------

int ResolutionLevels(uint32_t width, uint32_t height) {
  int levels = 1;
  while (levels < kResolutionLevels && (std::min(width, height) >> levels) > 0) ++levels;
  return levels;
}

struct CodeBlockSize {
  int width = 64;
  int height = 64;
};

// OpenJPEG holds some 8 KB for every code-block, however few samples it codes. The usual
// 64 x 64 blocks suit a picture at least 16 pixels on each side; a thinner strip would
// be cut into blocks of a few rows, at over 100 bytes a pixel, so its blocks take the
// strip's thickness (rounded up to a power of two) and grow along it to 4096 samples.
CodeBlockSize CodeBlocksFor(uint32_t width, uint32_t height) {
  constexpr uint32_t kThinStrip = 16;
  const uint32_t thickness = std::min(width, height);
  if (thickness >= kThinStrip) return {};
  int across = 4;  // the smallest block side the standard allows
  while (static_cast<uint32_t>(across) < thickness) across *= 2;
  const int along = std::min(1024, 4096 / across);
  return width < height ? CodeBlockSize{across, along} : CodeBlockSize{along, across};
}

opj_image_t* BuildImage(const CxImage& image) {
  const bool colour = image.GetBpp() == 24;
  const uint32_t components = colour ? 3 : 1;
  const uint32_t width = image.GetWidth();
  const uint32_t height = image.GetHeight();
  opj_image_cmptparm_t parameters[3]{};
  for (uint32_t c = 0; c < components; ++c) {
    parameters[c].dx = parameters[c].dy = 1;
    parameters[c].w = width;
    parameters[c].h = height;
    parameters[c].prec = 8;
    parameters[c].sgnd = 0;
  }
  opj_image_t* built = opj_image_create(components, parameters, colour ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
  if (built == nullptr) return nullptr;
  built->x0 = built->y0 = 0;
  built->x1 = width;
  built->y1 = height;
  // Rows from the top; grey pictures give each pixel's palette grey.
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t row = height - 1 - y;
    const uint8_t* source = image.GetBits(row);
    const size_t start = size_t{y} * width;
    for (uint32_t x = 0; x < width; ++x) {
      if (colour) {
        built->comps[0].data[start + x] = source[3 * x + 2];
        built->comps[1].data[start + x] = source[3 * x + 1];
        built->comps[2].data[start + x] = source[3 * x];
      } else {
        built->comps[0].data[start + x] = image.GetPixelColor(x, row).red;
      }
    }
  }
  return built;
}

bool Encode(const CxImage& image, OPJ_CODEC_FORMAT format, uint8_t quality, OutputBytes& out, std::string& error) {
  if (!RequirePicture(image, error)) return false;
  if (image.GetBpp() != 24 && !image.IsGrayScale()) {
    error = "JasPer can save only RGB or GrayScale images";
    return false;
  }
  OutputBytes written;
  MemoryFile memory(written);
  OpenJpegSession session;
  session.image = BuildImage(image);
  session.codec = opj_create_compress(format);
  if (session.image == nullptr || session.codec == nullptr || !session.OpenStream(memory, false)) {
    error = "JPEG 2000: out of memory";
    return false;
  }
  InstallHandlers(session.codec, session.errors);

  // One quality layer at a rate of quality / 100 of the uncompressed size, which
  // OpenJPEG takes as the compression ratio 100 / quality; reversible 5/3 wavelet.
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.tcp_numlayers = 1;
  parameters.tcp_rates[0] = 100.0f / static_cast<float>(std::clamp<int>(quality, 1, 100));
  parameters.cp_disto_alloc = 1;
  parameters.irreversible = 0;
  parameters.tcp_mct = image.GetBpp() == 24 ? 1 : 0;
  parameters.numresolution = ResolutionLevels(image.GetWidth(), image.GetHeight());
  const CodeBlockSize blocks = CodeBlocksFor(image.GetWidth(), image.GetHeight());
  parameters.cblockw_init = blocks.width;
  parameters.cblockh_init = blocks.height;

  const bool ok = opj_setup_encoder(session.codec, &parameters, session.image) &&
                  opj_start_compress(session.codec, session.image, session.stream) &&
                  opj_encode(session.codec, session.stream) && opj_end_compress(session.codec, session.stream);
  if (!ok) {
    error = session.Message("JPEG 2000: cannot encode");
    return false;
  }
  out.insert(out.end(), written.begin(), written.end());
  return true;
}

}  // namespace

bool IsJp2File(const FileHead& head) { return StartsWith(head.Bytes(), kJp2Signature, sizeof kJp2Signature); }

bool IsJpcFile(const FileHead& head) {
  return StartsWith(head.Bytes(), kCodeStreamSignature, sizeof kCodeStreamSignature);
}

bool DecodeJp2(FileBytes file, CxImage& image) {
  if (!IsJp2File(file)) return DecodeFailure(image, "Not a JP2 file");
  return Decode(file, OPJ_CODEC_JP2, kImageJp2, image);
}

bool DecodeJpc(FileBytes file, CxImage& image) {
  if (!IsJpcFile(file)) return DecodeFailure(image, "Not a JPEG 2000 code stream");
  return Decode(file, OPJ_CODEC_J2K, kImageJpc, image);
}

bool EncodeJp2(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error) {
  return Encode(image, OPJ_CODEC_JP2, extras.quality, out, error);
}

bool EncodeJpc(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error) {
  return Encode(image, OPJ_CODEC_J2K, extras.quality, out, error);
}

}  // namespace codecs

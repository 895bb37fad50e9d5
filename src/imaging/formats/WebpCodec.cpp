// WebP through libwebp: still and animated files in (an animation gives every frame as
// it shows on the canvas), with the colour profile and EXIF orientation of the container;
// lossless files out for palette pictures, lossy ones at the save quality for 24-bit
// pictures, and animations of every frame the picture holds.
#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"
#include "imaging/formats/common/RgbRows.h"

namespace codecs {
namespace {

constexpr const char* kFormat = "WebP";
constexpr size_t kRiffHeaderSize = 12;
constexpr uint32_t kPixelBytes = 4;  // red, green, blue, alpha read; blue, green, red, alpha written
// The VP8 and VP8L bitstreams hold 14-bit sides.
constexpr uint32_t kMaxSide = 16383;
// The container's frame durations are 24-bit, its loop count 16-bit.
constexpr uint32_t kMaxFrameDuration = (1u << 24) - 1;
constexpr uint32_t kMaxLoopCount = 0xFFFF;
constexpr uint32_t kTransparentBackground = 0x00000000;

struct DemuxDeleter {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct AnimDecoderDeleter {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};
struct MuxDeleter {
  void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

std::string StatusText(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      return "WebP: out of memory";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return "WebP: the file uses a feature this reader does not support";
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return "WebP: file is truncated";
    default:
      return "WebP: picture data is damaged";
  }
}

// --- Reading -------------------------------------------------------------------------

// The bytes of the container's chunk `fourcc` (the first one), or empty.
std::vector<uint8_t> ChunkBytes(const WebPDemuxer* demux, const char* fourcc) {
  WebPChunkIterator chunk;
  std::vector<uint8_t> bytes;
  if (WebPDemuxGetChunk(demux, fourcc, 1, &chunk) != 0) {
    bytes.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
  }
  WebPDemuxReleaseChunkIterator(&chunk);
  return bytes;
}

// A still picture decoded into top-down RGBA rows.
bool DecodeStill(FileBytes file, uint32_t width, uint32_t height, std::vector<uint8_t>& rgba, CxImage& image) {
  WebPDecoderConfig config;
  if (WebPInitDecoderConfig(&config) == 0) return DecodeFailure(image, "WebP: decoder version mismatch");
  const size_t stride = size_t{width} * kPixelBytes;
  rgba.resize(stride * height);
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = rgba.data();
  config.output.u.RGBA.stride = static_cast<int>(stride);
  config.output.u.RGBA.size = rgba.size();
  const VP8StatusCode status = WebPDecode(file.data(), file.size(), &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return DecodeFailure(image, StatusText(status));
  return true;
}

// Every frame of an animation as shown (or the first alone): the frame placed on the whole
// canvas. The first frame is `image`, the others follow it, each showing for the time up
// to the next.
bool DecodeAnimation(FileBytes file, uint32_t width, uint32_t height, bool hasAlpha, bool furtherFrames,
                     CxImage& image) {
  WebPAnimDecoderOptions options;
  if (WebPAnimDecoderOptionsInit(&options) == 0) return DecodeFailure(image, "WebP: decoder version mismatch");
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  const WebPData data{file.data(), file.size()};
  const std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(WebPAnimDecoderNew(&data, &options));
  WebPAnimInfo info;
  if (decoder == nullptr || WebPAnimDecoderGetInfo(decoder.get(), &info) == 0) {
    return DecodeFailure(image, "WebP: animation is damaged");
  }
  const size_t stride = size_t{width} * kPixelBytes;
  int shown = 0;
  const uint32_t frames = furtherFrames ? info.frame_count : std::min<uint32_t>(info.frame_count, 1);
  for (uint32_t index = 0; index < frames; ++index) {
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) == 0 || canvas == nullptr) {
      return DecodeFailure(image, "WebP: frame " + std::to_string(index + 1) + " of the animation is damaged");
    }
    CxImage frame;
    CxImage& target = index == 0 ? image : frame;
    if (!PictureFromRgbRows(target, kFormat, kImageWebp, canvas, stride, width, height, kPixelBytes, hasAlpha)) {
      return DecodeFailure(image, target.GetLastError());
    }
    target.SetFrameDelay(static_cast<uint32_t>(std::max(timestamp - shown, 0)));
    shown = timestamp;
    if (index > 0) image.AddFrame(std::move(frame));
  }
  image.SetLoopCount(info.loop_count);
  return true;
}

// --- Writing -------------------------------------------------------------------------

std::string EncodingErrorText(WebPEncodingError error) {
  switch (error) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
      return "WebP: out of memory";
    case VP8_ENC_ERROR_BAD_DIMENSION:
      return "WebP: picture size out of range";
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
    case VP8_ENC_ERROR_PARTITION_OVERFLOW:
      return "WebP: picture too large for a lossy file";
    default:
      return "Error saving WebP file";
  }
}

// Adds a chunk unless it would be empty.
bool SetChunk(WebPMux* mux, const char* fourcc, std::span<const uint8_t> bytes) {
  const WebPData data{bytes.data(), bytes.size()};
  return bytes.empty() || WebPMuxSetChunk(mux, fourcc, &data, 0) == WEBP_MUX_OK;
}

// The encoded bitstream, wrapped with the colour profile and the metadata when there are
// any to carry.
bool AssembleFile(std::span<const uint8_t> encoded, const EncodeExtras& extras, OutputBytes& out,
                  std::string& error) {
  const std::span<const uint8_t> profile = extras.iccProfile;
  const PictureMetadata& metadata = extras.metadata;
  if (profile.empty() && metadata.exif.empty() && metadata.xmp.empty()) {
    out.insert(out.end(), encoded.begin(), encoded.end());
    return true;
  }
  const WebPData bitstream{encoded.data(), encoded.size()};
  const std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxCreate(&bitstream, 0));
  WebPData assembled{};
  if (mux == nullptr || !SetChunk(mux.get(), "ICCP", profile) || !SetChunk(mux.get(), "EXIF", metadata.exif) ||
      !SetChunk(mux.get(), "XMP ", metadata.xmp) || WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK) {
    error = "Error saving WebP file";
    return false;
  }
  out.insert(out.end(), assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  return true;
}

// Drawings and pictures reduced to a palette keep their exact colours; photographs
// are compressed like JPEG, at the same quality.
bool StartEncoding(const CxImage& image, const EncodeExtras& extras, WebPConfig& config, WebPPicture& picture,
                   std::string& error) {
  if (WebPConfigInit(&config) == 0 || WebPPictureInit(&picture) == 0) {
    error = "WebP: encoder version mismatch";
    return false;
  }
  const bool lossless = image.GetBpp() <= 8;
  if (lossless) {
    config.lossless = 1;
    config.exact = 1;
  } else {
    config.quality = static_cast<float>(extras.quality);
  }
  picture.use_argb = lossless ? 1 : 0;
  return true;
}

bool FitsWebp(const CxImage& image, std::string& error) {
  if (image.GetWidth() <= kMaxSide && image.GetHeight() <= kMaxSide) return true;
  error = "WebP can save only pictures up to 16383 x 16383";
  return false;
}

// The frame's pixels at the top-left corner of a canvas of width x height, transparent
// where the frame does not reach.
std::vector<uint8_t> CanvasRows(const CxImage& frame, uint32_t width, uint32_t height) {
  std::vector<uint8_t> bgra = RowsFromTop(frame, PixelLayout::kBgra);
  if (frame.GetWidth() == width && frame.GetHeight() == height) return bgra;
  std::vector<uint8_t> canvas(size_t{width} * height * kPixelBytes, 0);
  const size_t rowBytes = size_t{frame.GetWidth()} * kPixelBytes;
  for (uint32_t row = 0; row < frame.GetHeight(); ++row) {
    std::memcpy(canvas.data() + row * size_t{width} * kPixelBytes, bgra.data() + row * rowBytes, rowBytes);
  }
  return canvas;
}

// A picture, or one frame of `image` on a canvas of width x height, encoded as a still
// WebP bitstream; its alpha is kept only `withAlpha`.
bool EncodeFrame(const CxImage& image, const CxImage& frame, uint32_t width, uint32_t height,
                 const EncodeExtras& extras, bool withAlpha, WebPMemoryWriter& writer, std::string& error) {
  WebPConfig config;
  WebPPicture picture;
  if (!StartEncoding(image, extras, config, picture, error)) return false;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  const std::vector<uint8_t> bgra = CanvasRows(frame, width, height);
  const int stride = picture.width * static_cast<int>(kPixelBytes);
  const int imported = withAlpha ? WebPPictureImportBGRA(&picture, bgra.data(), stride)
                                 : WebPPictureImportBGRX(&picture, bgra.data(), stride);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  const bool ok = imported != 0 && WebPEncode(&config, &picture) != 0;
  if (!ok) error = imported == 0 ? "WebP: out of memory" : EncodingErrorText(picture.error_code);
  WebPPictureFree(&picture);
  return ok;
}

// Every frame whole on a canvas that holds the largest, each for its delay, with the
// loop count; lossless or lossy as the first frame's depth says. Frames are not merged
// or cut to what changed, so the file holds as many frames as the picture.
bool EncodeAnimation(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error) {
  uint32_t width = 0;
  uint32_t height = 0;
  for (uint32_t i = 0; i < image.GetFrameCount(); ++i) {
    if (!FitsWebp(image.GetFrame(i), error)) return false;
    width = std::max(width, image.GetFrame(i).GetWidth());
    height = std::max(height, image.GetFrame(i).GetHeight());
  }
  const std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxNew());
  if (mux == nullptr) {
    error = "WebP: out of memory";
    return false;
  }
  for (uint32_t i = 0; i < image.GetFrameCount(); ++i) {
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    bool ok = EncodeFrame(image, image.GetFrame(i), width, height, extras, true, writer, error);
    if (ok) {
      WebPMuxFrameInfo frame{};
      frame.bitstream = WebPData{writer.mem, writer.size};
      frame.duration = static_cast<int>(std::min<uint32_t>(image.GetFrame(i).GetFrameDelay(), kMaxFrameDuration));
      frame.id = WEBP_CHUNK_ANMF;
      frame.dispose_method = WEBP_MUX_DISPOSE_NONE;
      frame.blend_method = WEBP_MUX_NO_BLEND;
      ok = WebPMuxPushFrame(mux.get(), &frame, 1) == WEBP_MUX_OK;
      if (!ok) error = "Error saving WebP file";
    }
    WebPMemoryWriterClear(&writer);
    if (!ok) return false;
  }
  const WebPMuxAnimParams params{kTransparentBackground,
                                 static_cast<int>(std::min<uint32_t>(image.GetLoopCount(), kMaxLoopCount))};
  WebPData assembled{};
  if (WebPMuxSetAnimationParams(mux.get(), &params) != WEBP_MUX_OK ||
      !SetChunk(mux.get(), "ICCP", extras.iccProfile) || !SetChunk(mux.get(), "EXIF", extras.metadata.exif) ||
      !SetChunk(mux.get(), "XMP ", extras.metadata.xmp) || WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK) {
    error = "Error saving WebP file";
    return false;
  }
  out.insert(out.end(), assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  return true;
}

}  // namespace

bool IsWebpFile(const FileHead& head) {
  const FileBytes file = head.Bytes();
  return file.size() >= kRiffHeaderSize && std::memcmp(file.data(), "RIFF", 4) == 0 &&
         std::memcmp(file.data() + 8, "WEBP", 4) == 0;
}

bool DecodeWebp(FileBytes file, CxImage& image) { return DecodeWebpWith(file, LoadOptions(), image); }

bool DecodeWebpWith(FileBytes file, const LoadOptions& loadOptions, CxImage& image) {
  if (!IsWebpFile(file)) return DecodeFailure(image, "WebP: not a WebP file");
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(file.data(), file.size(), &features);
  if (status != VP8_STATUS_OK) return DecodeFailure(image, StatusText(status));
  const uint32_t width = static_cast<uint32_t>(features.width);
  const uint32_t height = static_cast<uint32_t>(features.height);
  if (!CheckClaimedSize(image, kFormat, width, height, uint64_t{width} * height, file.size(),
                        kMaxBlockCodedPixelsPerByte)) {
    return false;
  }

  // The container is parsed whole; a file cut short or with a broken chunk stops here.
  const WebPData data{file.data(), file.size()};
  WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
  const std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemuxPartial(&data, &state));
  if (demux == nullptr || state == WEBP_DEMUX_PARSE_ERROR) return DecodeFailure(image, "WebP: file is damaged");
  if (state != WEBP_DEMUX_DONE) return Truncated(image, kFormat);

  if (features.has_animation != 0) {
    // Every frame the container holds is counted against the limits before any is decoded.
    if (!CheckFramesSize(image, kFormat, width, height, WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT)) ||
        !DecodeAnimation(file, width, height, features.has_alpha != 0, loadOptions.KeepsFurtherFrames(kImageWebp), image)) {
      return false;
    }
  } else {
    std::vector<uint8_t> rgba;
    if (!DecodeStill(file, width, height, rgba, image) ||
        !PictureFromRgbRows(image, kFormat, kImageWebp, rgba.data(), size_t{width} * kPixelBytes, width, height,
                            kPixelBytes, features.has_alpha != 0)) {
      return false;
    }
  }
  image.SetIccProfile(ChunkBytes(demux.get(), "ICCP"));
  PictureMetadata metadata;
  metadata.exif = ChunkBytes(demux.get(), "EXIF");
  metadata.xmp = ChunkBytes(demux.get(), "XMP ");
  image.SetMetadata(std::move(metadata));
  return true;
}

bool EncodeWebp(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error) {
  if (!RequirePicture(image, error)) return false;
  if (image.GetFrameCount() > 1) return EncodeAnimation(image, extras, out, error);
  if (!FitsWebp(image, error)) return false;
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  const bool ok = EncodeFrame(image, image, image.GetWidth(), image.GetHeight(), extras, HasTransparency(image),
                              writer, error) &&
                  AssembleFile({writer.mem, writer.size}, extras, out, error);
  WebPMemoryWriterClear(&writer);
  return ok;
}

}  // namespace codecs

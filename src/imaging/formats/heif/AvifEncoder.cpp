// AVIF written through libheif with libaom as the AV1 encoder: 8-bit YUV at the save
// quality (4:2:0 below quality 90, 4:4:4 from 90 on), alpha as a lossless auxiliary
// picture, with the colour profile and the EXIF and XMP blocks.
#include <libheif/heif.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"
#include "imaging/formats/heif/HeifHandles.h"
#include "imaging/formats/common/RgbRows.h"

namespace codecs {
namespace {

// 4:2:0 is AV1's Main profile, the one every AVIF decoder reads (Windows' AV1 extension
// and hardware decoders read no 4:4:4), and on photographs 4:4:4 gains little at the same
// quality. At high qualities full chroma is what keeps drawings and screenshots clean:
// halved chroma leaves colour fringes along every edge that no quality removes (a
// 16-colour drawing stays near 32 dB at 4:2:0 where 4:4:4 reaches 50), so from this
// quality on the chroma is kept whole, as libvips and avifenc do.
constexpr int kFullChromaQuality = 90;

const char* ChromaFor(int quality) { return quality >= kFullChromaQuality ? "444" : "420"; }
// libaom's speed 7 is as small as speed 6 on photographs at two thirds of the time;
// speed 8 and above grow smooth pictures and drawings by a fifth or more.
constexpr int kSpeed = 7;
// One thread per picture: the conversion already writes one file per core, and libaom's
// own threads cost more time in all for the same file.
constexpr int kThreads = 1;

struct EncodingOptionsDeleter {
  void operator()(heif_encoding_options* options) const { heif_encoding_options_free(options); }
};

bool Failed(std::string& error, const heif_error& result) {
  error = std::string("AVIF: ") + (result.message != nullptr ? result.message : "encoding failed");
  return false;
}

heif_error AppendToOutput(heif_context*, const void* data, size_t size, void* userdata) {
  auto& out = *static_cast<OutputBytes*>(userdata);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// The picture as libheif's interleaved RGB or RGBA image, with the profile attached.
bool MakeHeifImage(const CxImage& image, std::span<const uint8_t> profile, HeifImagePtr& made, std::string& error) {
  const bool hasAlpha = HasTransparency(image);
  const int width = static_cast<int>(image.GetWidth());
  const int height = static_cast<int>(image.GetHeight());
  heif_image* created = nullptr;
  heif_error result = heif_image_create(width, height, heif_colorspace_RGB,
                                        hasAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &created);
  made.reset(created);
  if (result.code != heif_error_Ok) return Failed(error, result);
  result = heif_image_add_plane(created, heif_channel_interleaved, width, height, 8);
  if (result.code != heif_error_Ok) return Failed(error, result);
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(created, heif_channel_interleaved, &stride);
  if (plane == nullptr) {
    error = "AVIF: out of memory";
    return false;
  }
  const std::vector<uint8_t> rows = RowsFromTop(image, hasAlpha ? PixelLayout::kRgba : PixelLayout::kRgb);
  const size_t rowBytes = size_t{image.GetWidth()} * (hasAlpha ? 4 : 3);
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    std::memcpy(plane + size_t{y} * static_cast<size_t>(stride), rows.data() + y * rowBytes, rowBytes);
  }
  if (!profile.empty()) {
    result = heif_image_set_raw_color_profile(created, "prof", profile.data(), profile.size());
    if (result.code != heif_error_Ok) return Failed(error, result);
  }
  return true;
}

bool SetUpEncoder(heif_context* context, int quality, HeifEncoderPtr& encoder, std::string& error) {
  heif_encoder* found = nullptr;
  const heif_error result = heif_context_get_encoder_for_format(context, heif_compression_AV1, &found);
  encoder.reset(found);
  if (result.code != heif_error_Ok) {
    error = "Save AVIF not supported: no AV1 encoder";
    return false;
  }
  const bool ok = heif_encoder_set_lossy_quality(found, quality).code == heif_error_Ok &&
                  heif_encoder_set_parameter_string(found, "chroma", ChromaFor(quality)).code == heif_error_Ok &&
                  heif_encoder_set_parameter_integer(found, "speed", kSpeed).code == heif_error_Ok &&
                  heif_encoder_set_parameter_integer(found, "threads", kThreads).code == heif_error_Ok &&
                  heif_encoder_set_parameter_boolean(found, "lossless-alpha", 1).code == heif_error_Ok;
  if (!ok) error = "AVIF: the AV1 encoder refused its settings";
  return ok;
}

// EXIF goes as the TIFF structure, libheif adding the offset its item starts with.
bool AddMetadata(heif_context* context, const heif_image_handle* handle, const PictureMetadata& metadata,
                 std::string& error) {
  heif_error result{heif_error_Ok, heif_suberror_Unspecified, "ok"};
  if (!metadata.exif.empty()) {
    result = heif_context_add_exif_metadata(context, handle, metadata.exif.data(), static_cast<int>(metadata.exif.size()));
  }
  if (result.code == heif_error_Ok && !metadata.xmp.empty()) {
    result = heif_context_add_XMP_metadata(context, handle, metadata.xmp.data(), static_cast<int>(metadata.xmp.size()));
  }
  return result.code == heif_error_Ok || Failed(error, result);
}

}  // namespace

bool EncodeAvif(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error) {
  if (!RequirePicture(image, error)) return false;
  if (image.GetWidth() > kAvifMaxSide || image.GetHeight() > kAvifMaxSide) {
    error = "AVIF can save only pictures up to " + std::to_string(kAvifMaxSide) + " x " + std::to_string(kAvifMaxSide);
    return false;
  }
  const HeifContextPtr context(heif_context_alloc());
  if (context == nullptr) {
    error = "AVIF: out of memory";
    return false;
  }
  HeifEncoderPtr encoder;
  HeifImagePtr picture;
  if (!SetUpEncoder(context.get(), extras.quality, encoder, error) ||
      !MakeHeifImage(image, extras.iccProfile, picture, error)) {
    return false;
  }
  const std::unique_ptr<heif_encoding_options, EncodingOptionsDeleter> options(heif_encoding_options_alloc());
  heif_image_handle* encoded = nullptr;
  heif_error result = heif_context_encode_image(context.get(), picture.get(), encoder.get(), options.get(), &encoded);
  const HeifHandlePtr handle(encoded);
  if (result.code != heif_error_Ok) return Failed(error, result);
  if (!AddMetadata(context.get(), handle.get(), extras.metadata, error)) return false;
  heif_writer writer{1, AppendToOutput};
  result = heif_context_write(context.get(), &writer, &out);
  return result.code == heif_error_Ok || Failed(error, result);
}

}  // namespace codecs

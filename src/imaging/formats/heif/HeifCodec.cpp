// HEIF/HEIC and AVIF through libheif (HEVC pictures decoded by libde265, AV1 ones by
// dav1d): the primary image, turned and cropped as the file says, with its colour
// profile, or the profile of the colour codes it states instead. AVIF files are written
// by AvifEncoder.cpp.
#include <libheif/heif.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"
#include "imaging/formats/heif/HeifItems.h"
#include "imaging/formats/heif/HeifHandles.h"
#include "imaging/colour/NclxProfile.h"
#include "imaging/formats/common/RgbRows.h"

namespace codecs {
namespace {

// The largest side libheif is allowed to work with; CheckClaimedSize still bounds the
// whole picture and what the file can plausibly hold.
constexpr int kMaxSide = 32768;
constexpr size_t kBrandBytes = 12;

enum class HeifFamily { kNone, kHeif, kAvif };

struct OptionsDeleter {
  void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
struct NclxDeleter {
  void operator()(heif_color_profile_nclx* nclx) const { heif_nclx_color_profile_free(nclx); }
};

bool HasBrand(FileBytes file, const char* brand) {
  return heif_has_compatible_brand(file.data(), static_cast<int>(file.size()), brand) == 1;
}

// AVIF files name AV1 in their brands; every other file libheif recognises is HEIF.
// libheif reads the file type box alone, which must lie within the file's head.
HeifFamily FamilyOf(FileBytes file) {
  if (file.size() < kBrandBytes) return HeifFamily::kNone;
  if (heif_check_filetype(file.data(), static_cast<int>(file.size())) == heif_filetype_no) return HeifFamily::kNone;
  const heif_brand brand = heif_main_brand(file.data(), static_cast<int>(kBrandBytes));
  const bool av1 = brand == heif_avif || brand == heif_avis ||
                   ((brand == heif_mif1 || brand == heif_msf1) && (HasBrand(file, "avif") || HasBrand(file, "avis")));
  return av1 ? HeifFamily::kAvif : HeifFamily::kHeif;
}

bool HeifFailure(CxImage& image, const char* format, const heif_error& error) {
  const char* message = error.message != nullptr ? error.message : "decoding failed";
  return DecodeFailure(image, std::string(format) + ": " + message);
}

// Colours stated by code numbers: primaries other than sRGB's (BT.709's) get the
// profile of their primaries; sRGB's need none.
std::vector<uint8_t> ProfileOfColourCodes(const heif_image_handle* handle) {
  heif_color_profile_nclx* codes = nullptr;
  const heif_error error = heif_image_handle_get_nclx_color_profile(handle, &codes);
  // libheif hands out the codes it read even when it reports them unusable.
  const std::unique_ptr<heif_color_profile_nclx, NclxDeleter> nclx(codes);
  if (error.code != heif_error_Ok || nclx == nullptr) return {};
  if (nclx->color_primaries == heif_color_primaries_ITU_R_BT_709_5 ||
      nclx->color_primaries == heif_color_primaries_unspecified) {
    return {};
  }
  const Chromaticities primaries{nclx->color_primary_red_x,   nclx->color_primary_red_y,
                                 nclx->color_primary_green_x, nclx->color_primary_green_y,
                                 nclx->color_primary_blue_x,  nclx->color_primary_blue_y,
                                 nclx->color_primary_white_x, nclx->color_primary_white_y};
  return ProfileOfPrimaries(primaries, static_cast<TransferCode>(nclx->transfer_characteristics));
}

std::vector<uint8_t> ColourProfile(const heif_image_handle* handle) {
  const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
  if (type == heif_color_profile_type_nclx) return ProfileOfColourCodes(handle);
  if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return {};
  std::vector<uint8_t> profile(heif_image_handle_get_raw_color_profile_size(handle));
  if (profile.empty() || heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok) {
    return {};
  }
  return profile;
}

// The first metadata item of `type` (and content type, when given) attached to the image.
std::vector<uint8_t> MetadataItem(const heif_image_handle* handle, const char* type, const char* contentType,
                                  size_t fileSize) {
  const int count = heif_image_handle_get_number_of_metadata_blocks(handle, type);
  if (count <= 0) return {};
  std::vector<heif_item_id> ids(static_cast<size_t>(count));
  const int listed = heif_image_handle_get_list_of_metadata_block_IDs(handle, type, ids.data(), count);
  for (int i = 0; i < listed && i < count; ++i) {
    const char* content = heif_image_handle_get_metadata_content_type(handle, ids[i]);
    if (contentType != nullptr && (content == nullptr || std::string_view(content) != contentType)) continue;
    const size_t size = heif_image_handle_get_metadata_size(handle, ids[i]);
    if (size == 0 || size > fileSize) continue;
    std::vector<uint8_t> bytes(size);
    if (heif_image_handle_get_metadata(handle, ids[i], bytes.data()).code == heif_error_Ok) return bytes;
  }
  return {};
}

// HEIF's Exif item starts with the offset of the TIFF header behind a 4-byte field.
std::vector<uint8_t> ExifOf(std::vector<uint8_t> item) {
  if (item.size() < 4) return {};
  const uint64_t skip = 4 + (uint64_t{item[0]} << 24 | uint64_t{item[1]} << 16 | uint64_t{item[2]} << 8 | item[3]);
  if (skip >= item.size()) return {};
  item.erase(item.begin(), item.begin() + static_cast<std::ptrdiff_t>(skip));
  return item;
}

PictureMetadata MetadataOf(const heif_image_handle* handle, size_t fileSize) {
  PictureMetadata metadata;
  metadata.exif = ExifOf(MetadataItem(handle, "Exif", nullptr, fileSize));
  metadata.xmp = MetadataItem(handle, "mime", "application/rdf+xml", fileSize);
  return metadata;
}

// The decoded rows, interleaved RGB or RGBA from the top, into the picture.
bool FillPicture(const heif_image* decoded, bool hasAlpha, const char* format, uint32_t type, CxImage& image) {
  const int width = heif_image_get_width(decoded, heif_channel_interleaved);
  const int height = heif_image_get_height(decoded, heif_channel_interleaved);
  int stride = 0;
  const uint8_t* pixels = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
  if (pixels == nullptr || width <= 0 || height <= 0) {
    return DecodeFailure(image, std::string(format) + ": no picture data");
  }
  return PictureFromRgbRows(image, format, type, pixels, static_cast<size_t>(std::max(stride, 0)),
                            static_cast<uint32_t>(width), static_cast<uint32_t>(height), hasAlpha ? 4 : 3, hasAlpha);
}

bool DecodePrimaryImage(FileBytes file, CxImage& image, bool avif) {
  const char* format = avif ? "AVIF" : "HEIF";
  if (!(avif ? IsAvifFile(file) : IsHeifFile(file))) {
    return DecodeFailure(image, avif ? "AVIF: not an AVIF file" : "HEIF: not a HEIF file");
  }

  const HeifContextPtr context(heif_context_alloc());
  if (context == nullptr) return DecodeFailure(image, std::string(format) + ": out of memory");
  heif_context_set_maximum_image_size_limit(context.get(), kMaxSide);
  heif_error error = heif_context_read_from_memory_without_copy(context.get(), file.data(), file.size(), nullptr);
  if (error.code != heif_error_Ok) return HeifFailure(image, format, error);

  heif_image_handle* primary = nullptr;
  error = heif_context_get_primary_image_handle(context.get(), &primary);
  const HeifHandlePtr handle(primary);
  if (error.code != heif_error_Ok) return HeifFailure(image, format, error);
  const uint64_t width = static_cast<uint64_t>(std::max(heif_image_handle_get_width(primary), 0));
  const uint64_t height = static_cast<uint64_t>(std::max(heif_image_handle_get_height(primary), 0));
  const uint64_t maxPerByte = avif ? kMaxAv1PixelsPerByte : kMaxBlockCodedPixelsPerByte;
  if (!CheckClaimedSize(image, format, width, height, width * height, file.size(), maxPerByte)) return false;
  if (!DerivedPicturesReferToPictures(file)) {
    return DecodeFailure(image, std::string(format) + ": a derived picture refers to an item that is no picture");
  }
  // A grid or overlay is put together at the size its own data states.
  std::vector<PixelSize> canvases;
  if (!DerivedCanvasSizes(file, canvases)) {
    return DecodeFailure(image, std::string(format) + ": the data of a grid or overlay cannot be read");
  }
  for (const PixelSize& canvas : canvases) {
    if (!CheckClaimedSize(image, format, canvas.width, canvas.height, canvas.Pixels(), file.size(), maxPerByte)) {
      return false;
    }
  }
  // An AV1 frame is allocated at the size its own headers state.
  PixelSize frame;
  if (!LargestAv1FrameOfItems(file, frame)) {
    return DecodeFailure(image, std::string(format) + ": the data of an AV1 picture cannot be read");
  }
  if (frame.Pixels() != 0 && !CheckClaimedSize(image, format, frame.width, frame.height, frame.Pixels(), file.size(),
                                                kMaxAv1PixelsPerByte)) {
    return false;
  }

  // libheif turns, mirrors and crops the picture as the file asks (its default).
  const bool hasAlpha = heif_image_handle_has_alpha_channel(primary) != 0;
  const std::unique_ptr<heif_decoding_options, OptionsDeleter> options(heif_decoding_options_alloc());
  heif_image* decodedImage = nullptr;
  error = heif_decode_image(primary, &decodedImage, heif_colorspace_RGB,
                            hasAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
  const HeifImagePtr decoded(decodedImage);
  if (error.code != heif_error_Ok) return HeifFailure(image, format, error);
  if (!FillPicture(decoded.get(), hasAlpha, format, avif ? kImageAvif : kImageHeif, image)) return false;
  image.SetIccProfile(ColourProfile(primary));
  // The file's own transformations, applied by libheif, hold over any EXIF orientation,
  // which Save sets to 1 like every other: the rows come out upright.
  image.SetStatedOrientation(1);
  image.SetMetadata(MetadataOf(primary, file.size()));
  return true;
}

}  // namespace

bool IsHeifFile(const FileHead& head) { return FamilyOf(head.Bytes()) == HeifFamily::kHeif; }

bool IsAvifFile(const FileHead& head) { return FamilyOf(head.Bytes()) == HeifFamily::kAvif; }

bool DecodeHeif(FileBytes file, CxImage& image) { return DecodePrimaryImage(file, image, false); }

bool DecodeAvif(FileBytes file, CxImage& image) { return DecodePrimaryImage(file, image, true); }

}  // namespace codecs

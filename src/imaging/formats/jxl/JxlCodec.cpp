// JPEG XL through libjxl. Read: the first frame as shown, with its orientation (turned by
// Load, like every format's), colour profile, alpha, EXIF and XMP. Written: pictures of
// 8 bits or fewer losslessly, 24-bit ones with VarDCT at the distance cjxl gives the JPEG
// quality, with the colour profile and the EXIF and XMP boxes; a JPEG file whose pixels
// nothing changed can be recompressed from its DCT data instead, with what it takes to
// give back the original file.
#include <jxl/codestream_header.h>
#include <jxl/color_encoding.h>
#include <jxl/decode.h>
#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>
#include <jxl/thread_parallel_runner_cxx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"
#include "imaging/formats/common/RgbRows.h"
#include "imaging/formats/jxl/JxlDecoderPtr.h"

namespace codecs {
namespace {

constexpr const char* kFormat = "JPEG XL";
// Effort 6 is as small as libjxl's default 7 on photographs and smaller on smooth ones,
// and it spends a third of the time of 7 on drawings.
constexpr int64_t kEffort = 6;
// libjxl refuses distances above this.
constexpr float kMaxDistance = 25.0F;
constexpr size_t kOutputChunk = size_t{1} << 16;

struct EncoderDeleter {
  void operator()(JxlEncoder* encoder) const { JxlEncoderDestroy(encoder); }
};
using EncoderPtr = std::unique_ptr<JxlEncoder, EncoderDeleter>;

// --- Reading -------------------------------------------------------------------------

// What the header says and how the pixels are asked for.
struct Layout {
  JxlBasicInfo info{};
  bool grey = false;   // one grey channel and no alpha: an 8-bit grey picture
  bool alpha = false;
  JxlPixelFormat format{};
};

// Grey files without alpha come out as grey samples, everything else as RGB or RGBA.
Layout LayoutOf(const JxlBasicInfo& info) {
  Layout layout;
  layout.info = info;
  layout.alpha = info.alpha_bits > 0;
  layout.grey = info.num_color_channels == 1 && !layout.alpha;
  const uint32_t channels = layout.grey ? 1 : (layout.alpha ? 4 : 3);
  layout.format = JxlPixelFormat{channels, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  return layout;
}

// Pictures stored as XYB can be given in any colour space; sRGB is asked for, so that
// pixels without a profile mean what every other reader's do. Pictures stored in their
// own colour space come as stored.
void PreferSrgb(JxlDecoder* decoder, const Layout& layout) {
  if (layout.info.uses_original_profile) return;
  JxlColorEncoding srgb;
  JxlColorEncodingSetToSRGB(&srgb, layout.info.num_color_channels == 1 ? JXL_TRUE : JXL_FALSE);
  JxlDecoderSetPreferredColorProfile(decoder, &srgb);
}

bool IsSrgb(const JxlColorEncoding& encoding) {
  return encoding.color_space != JXL_COLOR_SPACE_UNKNOWN && encoding.color_space != JXL_COLOR_SPACE_XYB &&
         encoding.white_point == JXL_WHITE_POINT_D65 && encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB &&
         (encoding.color_space == JXL_COLOR_SPACE_GRAY || encoding.primaries == JXL_PRIMARIES_SRGB);
}

// The profile of the decoded pixels; none when they are plain sRGB.
std::vector<uint8_t> DataProfile(const JxlDecoder* decoder) {
  JxlColorEncoding encoding;
  if (JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &encoding) ==
          JXL_DEC_SUCCESS &&
      IsSrgb(encoding)) {
    return {};
  }
  size_t size = 0;
  if (JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) != JXL_DEC_SUCCESS) {
    return {};
  }
  std::vector<uint8_t> profile(size);
  if (JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, profile.data(), size) !=
      JXL_DEC_SUCCESS) {
    return {};
  }
  return profile;
}

bool FillPicture(const Layout& layout, const std::vector<uint8_t>& pixels, CxImage& image) {
  const uint32_t width = layout.info.xsize;
  const uint32_t height = layout.info.ysize;
  if (!layout.grey) {
    return PictureFromRgbRows(image, kFormat, kImageJxl, pixels.data(), size_t{width} * layout.format.num_channels,
                              width, height, layout.format.num_channels, layout.alpha);
  }
  if (!CreateDecodedPicture(image, kFormat, width, height, 8, kImageJxl)) return false;
  image.SetGrayPalette();
  for (uint32_t y = 0; y < height; ++y) {
    std::memcpy(image.GetBits(height - 1 - y), pixels.data() + size_t{y} * width, width);
  }
  return true;
}

// The EXIF and XMP boxes of the container, as far as they come before the end of the
// first frame (where writers put them).
class MetadataBoxes {
 public:
  // At the header of a box: its data is taken when it is one of the two.
  bool Begin(JxlDecoder* decoder) {
    Finish(decoder);
    JxlBoxType type;
    if (JxlDecoderGetBoxType(decoder, type, JXL_TRUE) != JXL_DEC_SUCCESS) return false;
    const std::string_view name(type, sizeof type);
    target_ = name == "Exif" ? &exif_ : name == "xml " ? &xmp_ : nullptr;
    if (target_ == nullptr) return true;
    target_->resize(kFirstBoxBytes);
    return JxlDecoderSetBoxBuffer(decoder, target_->data(), target_->size()) == JXL_DEC_SUCCESS;
  }

  // The box holds more than its buffer: the buffer grows, and a box past the limit is
  // left out.
  bool Grow(JxlDecoder* decoder) {
    if (target_ == nullptr) return false;
    const size_t filled = target_->size() - JxlDecoderReleaseBoxBuffer(decoder);
    if (target_->size() >= kMaxBoxBytes) {
      target_->clear();
      target_ = nullptr;
      return true;
    }
    target_->resize(std::min(target_->size() * 2, kMaxBoxBytes));
    return JxlDecoderSetBoxBuffer(decoder, target_->data() + filled, target_->size() - filled) == JXL_DEC_SUCCESS;
  }

  // The box under way is complete.
  void Finish(JxlDecoder* decoder) {
    if (target_ == nullptr) return;
    target_->resize(target_->size() - JxlDecoderReleaseBoxBuffer(decoder));
    target_ = nullptr;
  }

  // EXIF boxes start with the big-endian offset of the TIFF header after those 4 bytes.
  PictureMetadata Take() {
    PictureMetadata metadata;
    if (exif_.size() > 4) {
      const uint64_t offset = uint64_t{exif_[0]} << 24 | uint64_t{exif_[1]} << 16 | uint64_t{exif_[2]} << 8 | exif_[3];
      if (offset < exif_.size() - 4) metadata.exif.assign(exif_.begin() + 4 + static_cast<ptrdiff_t>(offset), exif_.end());
    }
    metadata.xmp = std::move(xmp_);
    return metadata;
  }

 private:
  static constexpr size_t kFirstBoxBytes = size_t{1} << 16;
  static constexpr size_t kMaxBoxBytes = size_t{16} << 20;
  std::vector<uint8_t> exif_;
  std::vector<uint8_t> xmp_;
  std::vector<uint8_t>* target_ = nullptr;
};

// --- Writing -------------------------------------------------------------------------

// cjxl's reading of a quality: 90 is distance 1, the visually lossless point; 100 is
// lossless, which the caller handles.
float DistanceFor(int quality) {
  const float q = static_cast<float>(quality);
  const float distance = quality >= 30 ? 0.1F + (100.0F - q) * 0.09F : 6.4F + std::pow(2.5F, (30.0F - q) / 5.0F) / 6.25F;
  return std::min(distance, kMaxDistance);
}

bool EncoderFailed(std::string& error) {
  error = "Error saving JPEG XL file";
  return false;
}

// Runs the encoder to the end, appending the file to `out`.
bool DrainEncoder(JxlEncoder* encoder, OutputBytes& out, std::string& error) {
  const size_t start = out.size();
  size_t written = 0;
  JxlEncoderStatus status = JXL_ENC_NEED_MORE_OUTPUT;
  while (status == JXL_ENC_NEED_MORE_OUTPUT) {
    out.resize(start + written + kOutputChunk);
    uint8_t* next = out.data() + start + written;
    size_t available = kOutputChunk;
    status = JxlEncoderProcessOutput(encoder, &next, &available);
    written += kOutputChunk - available;
  }
  out.resize(start + written);
  if (status != JXL_ENC_SUCCESS) {
    out.resize(start);
    return EncoderFailed(error);
  }
  return true;
}

bool SetColour(JxlEncoder* encoder, const EncodeExtras& extras, bool grey) {
  const std::span<const uint8_t> profile = extras.iccProfile;
  if (!profile.empty() && JxlEncoderSetICCProfile(encoder, profile.data(), profile.size()) == JXL_ENC_SUCCESS) {
    return true;
  }
  JxlColorEncoding srgb;
  JxlColorEncodingSetToSRGB(&srgb, grey ? JXL_TRUE : JXL_FALSE);
  return JxlEncoderSetColorEncoding(encoder, &srgb) == JXL_ENC_SUCCESS;
}

// Metadata goes in boxes of the container: "Exif" holds the offset of the TIFF header
// within the box (0 here) before the EXIF block, "xml " the XMP packet.
bool AddMetadataBoxes(JxlEncoder* encoder, const PictureMetadata& metadata) {
  if (metadata.exif.empty() && metadata.xmp.empty()) return true;
  if (JxlEncoderUseBoxes(encoder) != JXL_ENC_SUCCESS) return false;
  if (!metadata.exif.empty()) {
    std::vector<uint8_t> box(4, 0);
    box.insert(box.end(), metadata.exif.begin(), metadata.exif.end());
    if (JxlEncoderAddBox(encoder, "Exif", box.data(), box.size(), JXL_FALSE) != JXL_ENC_SUCCESS) return false;
  }
  if (!metadata.xmp.empty() &&
      JxlEncoderAddBox(encoder, "xml ", metadata.xmp.data(), metadata.xmp.size(), JXL_FALSE) != JXL_ENC_SUCCESS) {
    return false;
  }
  JxlEncoderCloseBoxes(encoder);
  return true;
}

}  // namespace

bool IsJxlFile(const FileHead& head) {
  const FileBytes file = head.Bytes();
  const JxlSignature signature = JxlSignatureCheck(file.data(), file.size());
  return signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER;
}

bool DecodeJxl(FileBytes file, CxImage& image) {
  if (!IsJxlFile(file)) return DecodeFailure(image, "JPEG XL: not a JPEG XL file");
  const JxlDecoderPtr decoder(JxlDecoderCreate(nullptr));
  if (decoder == nullptr) return DecodeFailure(image, "JPEG XL: out of memory");
  // Load turns the picture upright from the orientation, as it does for every format.
  if (JxlDecoderSubscribeEvents(decoder.get(),
                                JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE | JXL_DEC_BOX) !=
          JXL_DEC_SUCCESS ||
      JxlDecoderSetDecompressBoxes(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetKeepOrientation(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetUnpremultiplyAlpha(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(decoder.get(), file.data(), file.size()) != JXL_DEC_SUCCESS) {
    return DecodeFailure(image, "JPEG XL: decoder set-up failed");
  }
  JxlDecoderCloseInput(decoder.get());

  Layout layout;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> profile;
  MetadataBoxes boxes;
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
    switch (status) {
      case JXL_DEC_BASIC_INFO: {
        JxlBasicInfo info;
        if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS) {
          return DecodeFailure(image, "JPEG XL: picture data is damaged");
        }
        if (!CheckClaimedSize(image, kFormat, info.xsize, info.ysize, uint64_t{info.xsize} * info.ysize, file.size(),
                              kMaxBlockCodedPixelsPerByte)) {
          return false;
        }
        layout = LayoutOf(info);
        break;
      }
      case JXL_DEC_COLOR_ENCODING:
        PreferSrgb(decoder.get(), layout);
        profile = DataProfile(decoder.get());
        break;
      case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
        size_t size = 0;
        const size_t expected = size_t{layout.info.xsize} * layout.info.ysize * layout.format.num_channels;
        if (JxlDecoderImageOutBufferSize(decoder.get(), &layout.format, &size) != JXL_DEC_SUCCESS || size != expected) {
          return DecodeFailure(image, "JPEG XL: picture data is damaged");
        }
        pixels.resize(size);
        if (JxlDecoderSetImageOutBuffer(decoder.get(), &layout.format, pixels.data(), size) != JXL_DEC_SUCCESS) {
          return DecodeFailure(image, "JPEG XL: picture data is damaged");
        }
        break;
      }
      case JXL_DEC_BOX:
        if (!boxes.Begin(decoder.get())) return DecodeFailure(image, "JPEG XL: picture data is damaged");
        break;
      case JXL_DEC_BOX_NEED_MORE_OUTPUT:
        if (!boxes.Grow(decoder.get())) return DecodeFailure(image, "JPEG XL: picture data is damaged");
        break;
      case JXL_DEC_FULL_IMAGE:
        // The first frame is the picture; the rest of an animation is left unread.
        if (!FillPicture(layout, pixels, image)) return false;
        boxes.Finish(decoder.get());
        image.SetMetadata(boxes.Take());
        image.SetIccProfile(std::move(profile));
        // The header's orientation is the one viewers apply, never the Exif box's.
        image.SetStatedOrientation(static_cast<uint8_t>(layout.info.orientation));
        return true;
      case JXL_DEC_NEED_MORE_INPUT:
        return Truncated(image, kFormat);
      case JXL_DEC_SUCCESS:
        return DecodeFailure(image, "JPEG XL: the file holds no picture");
      default:
        return DecodeFailure(image, "JPEG XL: picture data is damaged");
    }
  }
}

imaging::PixelKind JxlStoredPixels(const CxImage& image) {
  return image.GetBpp() <= 8 && image.IsGrayScale() ? imaging::PixelKind::Grey : imaging::PixelKind::Colour;
}

bool EncodeJxl(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error) {
  if (!RequirePicture(image, error)) return false;
  const EncoderPtr encoder(JxlEncoderCreate(nullptr));
  if (encoder == nullptr) return EncoderFailed(error);
  // Drawings and pictures reduced to a palette keep their exact colours, and so does
  // quality 100, as cjxl reads it.
  const bool lossless = image.GetBpp() <= 8 || extras.quality >= 100;
  const bool alpha = HasTransparency(image);
  const bool grey = JxlStoredPixels(image) == imaging::PixelKind::Grey;

  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = image.GetWidth();
  info.ysize = image.GetHeight();
  info.bits_per_sample = 8;
  info.num_color_channels = grey ? 1 : 3;
  info.num_extra_channels = alpha ? 1 : 0;
  info.alpha_bits = alpha ? 8 : 0;
  info.uses_original_profile = lossless ? JXL_TRUE : JXL_FALSE;
  JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
  if (JxlEncoderSetBasicInfo(encoder.get(), &info) != JXL_ENC_SUCCESS || !SetColour(encoder.get(), extras, grey) ||
      !AddMetadataBoxes(encoder.get(), extras.metadata) ||
      settings == nullptr ||
      JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, kEffort) != JXL_ENC_SUCCESS) {
    return EncoderFailed(error);
  }
  const bool configured = lossless ? JxlEncoderSetFrameLossless(settings, JXL_TRUE) == JXL_ENC_SUCCESS
                                   : JxlEncoderSetFrameDistance(settings, DistanceFor(extras.quality)) ==
                                         JXL_ENC_SUCCESS;
  if (!configured) return EncoderFailed(error);

  const PixelLayout layout = grey ? (alpha ? PixelLayout::kGreyAlpha : PixelLayout::kGrey)
                                  : (alpha ? PixelLayout::kRgba : PixelLayout::kRgb);
  const uint32_t channels = info.num_color_channels + info.num_extra_channels;
  const JxlPixelFormat format{channels, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  const std::vector<uint8_t> rows = RowsFromTop(image, layout);
  if (JxlEncoderAddImageFrame(settings, &format, rows.data(), rows.size()) != JXL_ENC_SUCCESS) {
    return EncoderFailed(error);
  }
  JxlEncoderCloseInput(encoder.get());
  return DrainEncoder(encoder.get(), out, error);
}

bool RecompressJpegAsJxl(FileBytes jpeg, const JpegHeader& header, OutputBytes& out, std::string& error) {
  // The work spreads over the machine's cores, as cjxl's does, so that a run of fewer
  // photos than cores does not wait for its largest on one; the file comes out the same.
  const JxlThreadParallelRunnerPtr runner =
      JxlThreadParallelRunnerMake(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads());
  const EncoderPtr encoder(JxlEncoderCreate(nullptr));
  if (runner == nullptr || encoder == nullptr ||
      JxlEncoderSetParallelRunner(encoder.get(), JxlThreadParallelRunner, runner.get()) != JXL_ENC_SUCCESS) {
    return EncoderFailed(error);
  }
  JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
  if (settings == nullptr || JxlEncoderStoreJPEGMetadata(encoder.get(), JXL_TRUE) != JXL_ENC_SUCCESS ||
      JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, kEffort) != JXL_ENC_SUCCESS) {
    return EncoderFailed(error);
  }
  // libjxl takes the orientation of the JPEG's EXIF block when it has one; a JPEG whose
  // block went gets it from the header, set as libjxl itself sets it for the JPEG.
  if (header.orientation != 1) {
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = header.width;
    info.ysize = header.height;
    info.uses_original_profile = JXL_TRUE;
    info.orientation = static_cast<JxlOrientation>(header.orientation);
    if (JxlEncoderSetBasicInfo(encoder.get(), &info) != JXL_ENC_SUCCESS) return EncoderFailed(error);
  }
  if (JxlEncoderAddJPEGFrame(settings, jpeg.data(), jpeg.size()) != JXL_ENC_SUCCESS) {
    error = "JPEG XL: this JPEG file cannot be recompressed";
    return false;
  }
  JxlEncoderCloseInput(encoder.get());
  return DrainEncoder(encoder.get(), out, error);
}

}  // namespace codecs

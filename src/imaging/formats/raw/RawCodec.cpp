// Camera raws through LibRaw: either the camera's own JPEG preview the file embeds, read
// by the JPEG reader and turned as the camera was held, or the sensor data developed (AHD
// demosaicing, the camera's white balance, sRGB, 8 bits, highlights clipped). Which one
// the options choose; LoadOptions::rawDevelop says how.
//
// A raw cut short or damaged fails: LibRaw decodes many such files without a word, to a
// picture black or grey from the cut on, so the file must hold the raw data its header
// announces, and a decoder that met impossible data fails the picture.
#include <algorithm>
#include <memory>

#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"
#include "imaging/formats/common/RgbRows.h"
#include "imaging/formats/raw/RawDetection.h"
#include "imaging/formats/raw/RawExif.h"
#include "imaging/formats/raw/RawFile.h"
#include "imaging/metadata/TiffFileMetadata.h"

namespace codecs {
namespace {

constexpr char kFormat[] = "RAW";

struct ProcessedImage {
  void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};
using ProcessedPointer = std::unique_ptr<libraw_processed_image_t, ProcessedImage>;

// The embedded JPEG preview's bytes, the largest LibRaw found; empty when the file has
// none or it lies outside it. LibRaw states the kind of a preview only once it has
// unpacked it: the bytes tell.
FileBytes JpegPreview(RawFile& raw, FileBytes file) {
  const libraw_thumbnail_t& thumbnail = raw.Data().thumbnail;
  const int64_t offset = raw.Library().get_internal_data_pointer()->internal_data.toffset;
  if (offset <= 0 || thumbnail.tlength == 0 ||
      static_cast<uint64_t>(offset) + thumbnail.tlength > file.size()) {
    return {};
  }
  const FileBytes preview = file.subspan(static_cast<size_t>(offset), thumbnail.tlength);
  return IsJpegFile(preview) ? preview : FileBytes{};
}

// Whether the preview, turned upright, covers the size the picture will be resampled to,
// when that is smaller than the raw: a raw converted at its own size (or larger) is
// developed, even where the camera's preview is as large.
bool PreviewCovers(RawFile& raw, FileBytes preview, const LoadOptions& options) {
  uint32_t width = 0;
  uint32_t height = 0;
  if (!ProbeJpegSize(preview, width, height)) return false;
  if (raw.Orientation() >= 5) std::swap(width, height);
  const PixelSize developed{raw.DevelopedWidth(), raw.DevelopedHeight()};
  const PixelSize needed = options.resampledSize ? options.resampledSize(kImageRaw, developed) : developed;
  const bool shrinks = needed.width < developed.width || needed.height < developed.height;
  return shrinks && width >= needed.width && height >= needed.height;
}

bool ReadPreview(RawFile& raw, FileBytes preview, CxImage& image) {
  if (!DecodeJpeg(preview, image)) return false;
  image.SetType(kImageRaw);
  // The raw says how the camera was held; the preview's own EXIF block may not.
  image.SetStatedOrientation(raw.Orientation());
  image.SetDecodeNote("embedded preview");
  return true;
}

bool Develop(RawFile& raw, CxImage& image) {
  libraw_output_params_t& params = raw.Library().imgdata.params;
  params.user_qual = 3;  // AHD
  params.use_camera_wb = 1;
  params.output_color = 1;  // sRGB
  params.output_bps = 8;
  if (!CheckPictureSize(image, kFormat, raw.DevelopedWidth(), raw.DevelopedHeight())) return false;
  int code = raw.Library().unpack();
  if (code == LIBRAW_SUCCESS) code = raw.Library().dcraw_process();
  if (code != LIBRAW_SUCCESS) return RawFailure(image, code);
  if (raw.DataErrors() != 0) return DecodeFailure(image, "RAW: the raw data is damaged");
  ProcessedPointer developed(raw.Library().dcraw_make_mem_image(&code));
  if (!developed) return RawFailure(image, code);
  if (developed->type != LIBRAW_IMAGE_BITMAP || developed->colors != 3 || developed->bits != 8) {
    return DecodeFailure(image, "RAW: unexpected developed picture");
  }
  // LibRaw has turned the picture as the camera was held.
  if (!PictureFromRgbRows(image, kFormat, kImageRaw, developed->data, size_t{developed->width} * 3, developed->width,
                          developed->height, 3, false)) {
    return false;
  }
  image.SetStatedOrientation(1);
  image.SetDecodeNote("developed");
  return true;
}

// TIFF-structured raws keep their EXIF in their own directories, as TIFF files do; the
// others in the preview. Where neither holds an EXIF block, one is made of what LibRaw
// read from the raw's headers.
PictureMetadata RawMetadata(RawFile& raw, FileBytes file, FileBytes preview) {
  PictureMetadata metadata;
  CxImage previewPicture;
  if (IsTiffFile(file)) {
    metadata = imaging::TiffFileMetadata(file);
  } else if (!preview.empty() && DecodeJpeg(preview, previewPicture)) {
    metadata = previewPicture.GetMetadata();
  }
  if (metadata.exif.empty()) metadata.exif = ExifOfRawHeaders(raw.Data());
  return metadata;
}

}  // namespace

bool DecodeRaw(FileBytes file, CxImage& image) { return DecodeRawWith(file, {}, image); }

bool DecodeRawWith(FileBytes file, const LoadOptions& options, CxImage& image) {
  RawFile raw;
  if (!raw.Open(file)) return DecodeFailure(image, ImageError::Unsupported, "RAW: not a raw LibRaw can read");
  if (!raw.HoldsRawData(file.size()) || !RawLayoutWithinFile(file)) return Truncated(image, kFormat);
  const FileBytes preview = JpegPreview(raw, file);
  const bool usePreview = !preview.empty() && (options.rawDevelop == RawDevelop::PreviewOnly ||
                                               (options.rawDevelop == RawDevelop::Auto &&
                                                PreviewCovers(raw, preview, options)));
  if (!(usePreview ? ReadPreview(raw, preview, image) : Develop(raw, image))) return false;
  image.SetMetadata(RawMetadata(raw, file, preview));
  // Both ways give sRGB pixels.
  image.SetIccProfile({});
  return true;
}

}  // namespace codecs

// CxImage::Load and Decode: Load reads the file as ReadPictureFile does, its head first;
// Decode offers the whole file to the readers whose signature it carries, in detection
// order, then applies what every format shares: the profile rule, what the EXIF block
// states and the orientation. LoadJpegHeader applies the same rules to a JPEG's header
// alone.
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "imaging/picture/CxImage.h"
#include "imaging/colour/IccProfile.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/LoadJpegHeader.h"
#include "imaging/formats/PictureFile.h"
#include "imaging/operations/Orientation.h"
#include "imaging/metadata/MetadataBlocks.h"

namespace {

using FileBytes = ImageFormat::FileBytes;

// One attempt on a fresh picture, so nothing of a failed attempt carries over. On
// failure the picture holds the reader's reason.
bool TryReader(const ImageFormat& format, FileBytes file, const LoadOptions& options, CxImage& decoded) {
  decoded = CxImage();
  try {
    if (!(format.readScaled != nullptr ? format.readScaled(file, options, decoded) : format.read(file, decoded))) {
      if (decoded.GetLastErrorCode() == ImageError::None) {
        decoded.SetLastError(ImageError::Damaged, format.name + ": " + ImageErrorText(ImageError::Damaged));
      }
      return false;
    }
  } catch (const std::bad_alloc&) {
    decoded = CxImage();
    decoded.SetLastError(ImageError::OutOfMemory, format.name + ": not enough memory");
    return false;
  }
  decoded.SetType(format.typeCode);
  return true;
}

// What Load takes from the blocks a reader found, read here, once, for every format: the
// readable blocks (a damaged one is dropped; the picture still loads), the resolution the
// EXIF block puts over the reader's where the format lets it, and the orientation to turn
// by. The container's own orientation, `stated` (0 for none), holds over the EXIF
// block's: JPEG XL's header, which viewers apply; HEIF's transformations, which libheif
// has applied (1); TIFF's tag 274, which the EXIF block made from the file's directory
// repeats.
struct LoadedMetadata {
  PictureMetadata blocks;
  std::optional<imaging::ExifResolution> resolution;
  uint8_t orientation = 1;
};

LoadedMetadata ReadLoadedMetadata(const ImageFormat& format, PictureMetadata found, uint8_t stated) {
  imaging::ExifFacts exif;
  LoadedMetadata loaded;
  loaded.blocks = imaging::ReadableMetadata(std::move(found), exif);
  if (format.exifResolution) loaded.resolution = exif.resolution;
  loaded.orientation = stated != 0 ? stated : exif.orientation;
  return loaded;
}

// Everything after reading (naming included) sees the picture upright.
bool ApplyMetadata(const ImageFormat& format, CxImage& decoded) {
  LoadedMetadata loaded = ReadLoadedMetadata(format, decoded.GetMetadata(), decoded.GetStatedOrientation());
  decoded.SetMetadata(std::move(loaded.blocks));
  if (loaded.resolution) {
    decoded.SetXDPI(loaded.resolution->xDpi);
    decoded.SetYDPI(loaded.resolution->yDpi);
  }
  for (uint32_t i = 0; i < decoded.GetFrameCount(); ++i) {
    if (!imaging::TurnUpright(decoded.GetFrame(i), loaded.orientation)) return false;
  }
  decoded.SetStatedOrientation(loaded.orientation);
  return true;
}

}  // namespace

bool CxImage::Load(const std::wstring& path, uint32_t type, const LoadOptions& options) {
  Destroy();
  furtherFrames_.clear();
  recognisedFormat_ = false;
  std::string contents;
  PictureFileFailure failure;
  if (!ReadPictureFile(path, type, contents, failure)) {
    SetLastError(failure.code, failure.reason);
    recognisedFormat_ = failure.recognised;
    return false;
  }
  return Decode(FileBytes(reinterpret_cast<const uint8_t*>(contents.data()), contents.size()), type, options);
}

bool CxImage::Decode(std::span<const uint8_t> file, uint32_t type, const LoadOptions& options) {
  Destroy();
  furtherFrames_.clear();
  recognisedFormat_ = false;
  // Only readers whose signature the file carries are tried: no other could decode it.
  // A signature further on is checked only when the readers before it failed.
  bool claimed = false;
  const ImageFormat* reader = nullptr;
  CxImage decoded;
  // The failure of the first reader that recognised the file and still failed; a weak
  // signature further on may claim it too, but the stronger one said it first.
  ImageError code = ImageError::UnknownFormat;
  std::string reason;
  VisitClaimingReaders(ImageFormatOf(type), file, [&](const ImageFormat& format) {
    claimed = true;
    if (TryReader(format, file, options, decoded)) {
      reader = &format;
      return true;
    }
    if (reason.empty()) {
      code = decoded.GetLastErrorCode();
      reason = decoded.GetLastError();
    }
    return false;
  });
  recognisedFormat_ = claimed;
  if (reader == nullptr) {
    SetLastError(code, reason);
    return false;
  }
  // Readers hand over any profile their file holds; only one that can describe these
  // pixels travels on.
  if (!imaging::IccProfileUsable(decoded.GetIccProfile())) decoded.SetIccProfile({});
  if (!ApplyMetadata(*reader, decoded)) {
    SetLastError(ImageError::OutOfMemory, "Not enough memory to turn the picture upright");
    return false;
  }
  *this = std::move(decoded);
  recognisedFormat_ = true;
  return true;
}

std::optional<codecs::JpegHeader> LoadJpegHeader(std::span<const uint8_t> file) {
  std::optional<codecs::JpegHeader> header = codecs::ReadJpegHeader(file);
  if (!header) return header;
  // JPEG states no orientation of its own.
  LoadedMetadata loaded = ReadLoadedMetadata(ImageFormatOf(kImageJpg), std::move(header->metadata), 0);
  header->metadata = std::move(loaded.blocks);
  if (loaded.resolution) {
    header->xDpi = loaded.resolution->xDpi;
    header->yDpi = loaded.resolution->yDpi;
  }
  header->orientation = loaded.orientation;
  return header;
}

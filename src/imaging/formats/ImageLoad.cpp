// CxImage::Load: reads the whole file and offers it to the readers of the format table
// in detection order, then applies what every format shares: the profile rule, what the
// EXIF block states and the orientation.
#include <new>
#include <string>

#include "imaging/picture/CxImage.h"
#include "imaging/colour/IccProfile.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/operations/Orientation.h"
#include "imaging/metadata/MetadataBlocks.h"
#include "platform/Files.h"

namespace {

using FileBytes = ImageFormat::FileBytes;

// One attempt on a fresh picture, so nothing of a failed attempt carries over. On
// failure the picture holds the reader's reason.
bool TryReader(const ImageFormat& format, FileBytes file, CxImage& decoded) {
  decoded = CxImage();
  try {
    if (!format.read(file, decoded)) {
      if (decoded.GetLastError()[0] == '\0') decoded.SetLastError(format.name + ": damaged file");
      return false;
    }
  } catch (const std::bad_alloc&) {
    decoded = CxImage();
    decoded.SetLastError(format.name + ": not enough memory");
    return false;
  }
  decoded.SetType(format.typeCode);
  return true;
}

bool Recognises(const ImageFormat& format, FileBytes file) {
  return format.read != nullptr && format.signature != nullptr && format.signature(file);
}

// Readers hand over the blocks they find and what their container states; the EXIF block
// is read here, once, for every format. A damaged block is dropped; the picture still
// loads. Everything after reading (naming included) sees the picture upright.
bool ApplyMetadata(const ImageFormat& format, CxImage& decoded) {
  imaging::ExifFacts exif;
  decoded.SetMetadata(imaging::ReadableMetadata(decoded.GetMetadata(), exif));
  if (format.exifResolution && exif.resolution) {
    decoded.SetXDPI(exif.resolution->xDpi);
    decoded.SetYDPI(exif.resolution->yDpi);
  }
  // The container's own orientation holds over the EXIF block's: JPEG XL's header, which
  // viewers apply; HEIF's transformations, which libheif has applied (1); TIFF's tag 274,
  // which the EXIF block made from the file's directory repeats.
  const uint8_t stated = decoded.GetStatedOrientation();
  const uint8_t orientation = stated != 0 ? stated : exif.orientation;
  if (!imaging::TurnUpright(decoded, orientation)) return false;
  decoded.SetStatedOrientation(orientation);
  return true;
}

}  // namespace

bool CxImage::Load(const std::wstring& path, uint32_t type) {
  Destroy();
  recognisedFormat_ = false;
  std::string contents;
  if (!platform::ReadWholeFile(path, contents)) {
    SetLastError("Can't open file");
    return false;
  }
  const FileBytes file(reinterpret_cast<const uint8_t*>(contents.data()), contents.size());
  // A type with a reader is tried first, then detection goes on without it. Only readers
  // whose signature the file carries are tried: no other could decode it.
  const ImageFormat* first = &ImageFormatOf(type);
  const ImageFormat* reader = first;
  CxImage decoded;
  bool recognised = Recognises(*first, file);
  bool found = recognised && TryReader(*first, file, decoded);
  // The reason of the first reader that recognised the file and still failed; a weak
  // signature further on may claim it too, but the stronger one said it first.
  std::string reason = found ? std::string() : decoded.GetLastError();
  for (const ImageFormat& format : ImageFormats()) {
    if (found) break;
    if (&format == first || !Recognises(format, file)) continue;
    recognised = true;
    reader = &format;
    found = TryReader(format, file, decoded);
    if (!found && reason.empty()) reason = decoded.GetLastError();
  }
  recognisedFormat_ = recognised;
  if (!found) {
    SetLastError(reason.empty() ? kUnknownFormatReason : reason);
    return false;
  }
  // Readers hand over any profile their file holds; only one that can describe these
  // pixels travels on.
  if (!imaging::IccProfileUsable(decoded.GetIccProfile())) decoded.SetIccProfile({});
  if (!ApplyMetadata(*reader, decoded)) {
    SetLastError("Not enough memory to turn the picture upright");
    return false;
  }
  *this = std::move(decoded);
  recognisedFormat_ = true;
  return true;
}

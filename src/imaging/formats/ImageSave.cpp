// CxImage::Save and Encode: decide what the file carries besides the pixels and whether its pixels
// are to be made sRGB, encodes into memory, then writes a temporary file beside the
// target and renames it over the target only once it is complete.
#include <new>
#include <string>
#include <string_view>

#include "imaging/picture/CxImage.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/Codecs.h"
#include "imaging/formats/WrittenColours.h"
#include "imaging/colour/ToSrgb.h"
#include "platform/Files.h"

namespace {

bool EncodeInMemory(const CxImage& image, uint32_t type, const SaveOptions& options, codecs::OutputBytes& bytes,
            ImageError& code, std::string& error) {
  if (!image.IsValid()) {
    code = ImageError::NoPicture;
    return false;
  }
  const ImageFormat& format = ImageFormatOf(type);
  if (format.write == nullptr) {
    code = ImageError::CannotWriteFormat;
    error = format.cannotWrite.empty() ? format.name + " files cannot be written" : format.cannotWrite;
    return false;
  }
  code = ImageError::CannotEncode;
  try {
    const EncodeExtras extras = ExtrasFor(image, format, options);
    if (!imaging::NeedsSrgbPixels(image, format)) return format.write(image, extras, bytes, error);
    // Converted on a copy, so that the picture keeps its pixels and profile for any other
    // file it is saved as.
    CxImage srgb = image;
    for (uint32_t i = 0; i < srgb.GetFrameCount(); ++i) imaging::ConvertToSrgb(srgb.GetFrame(i));
    return format.write(srgb, extras, bytes, error);
  } catch (const std::bad_alloc&) {
    code = ImageError::OutOfMemory;
    error.clear();
    return false;
  }
}

}  // namespace

bool CxImage::Encode(uint32_t type, const SaveOptions& options, std::vector<uint8_t>& bytes) {
  bytes.clear();
  ImageError code = ImageError::None;
  std::string error;
  if (!EncodeInMemory(*this, type, options, bytes, code, error)) {
    SetLastError(code, error);
    return false;
  }
  return true;
}

bool CxImage::Save(const std::wstring& path, uint32_t type, const SaveOptions& options) {
  codecs::OutputBytes bytes;
  if (!Encode(type, options, bytes)) return false;
  const std::string_view contents(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!platform::ReplaceFileContents(path, contents)) {
    SetLastError(ImageError::CannotCreateFile);
    return false;
  }
  return true;
}

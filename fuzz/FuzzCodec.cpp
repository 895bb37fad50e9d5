// libFuzzer entry for one codec, chosen by FUZZ_DECODE and FUZZ_ENCODE: the input is
// decoded and, when it loads, written back in the same format, with the profile and
// metadata Load and Save would let through, and read again. A failed read must leave the
// picture empty, and what we write we must read. Formats without a writer leave
// FUZZ_ENCODE undefined and are only read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzPictureSize.h"
#include "imaging/formats/EncodeExtras.h"
#include "imaging/colour/IccProfile.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/Codecs.h"
#include "imaging/metadata/MetadataBlocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzz::StatesTooLargeAPicture(data, size)) return 0;
  CxImage image;
  if (!FUZZ_DECODE(codecs::FileBytes(data, size), image)) {
    if (image.IsValid()) std::abort();
    return 0;
  }
#ifdef FUZZ_ENCODE
  if (!imaging::IccProfileUsable(image.GetIccProfile())) image.SetIccProfile({});
  imaging::ExifFacts exif;
  image.SetMetadata(imaging::ReadableMetadata(image.GetMetadata(), exif));
  const EncodeExtras extras = ExtrasFor(image, ImageFormatOf(image.GetType()), SaveOptions{});
  codecs::OutputBytes written;
  std::string error;
  if (!FUZZ_ENCODE(image, extras, written, error)) return 0;
  CxImage again;
  if (!FUZZ_DECODE(written, again) || again.GetWidth() != image.GetWidth() ||
      again.GetHeight() != image.GetHeight()) {
    std::abort();
  }
#endif
  return 0;
}

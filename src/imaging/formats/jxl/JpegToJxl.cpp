/*
 * Chooses the JPEG stream that RecompressJpegAsJxl gets: the file untouched under KeepAll,
 * otherwise a copy rebuilt with the metadata the policy leaves.
 */
#include "imaging/formats/jxl/JpegToJxl.h"

#include <optional>
#include <vector>

#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/jpeg/JpegSegments.h"
#include "imaging/metadata/MetadataBlocks.h"

bool JpegAsJxl(codecs::FileBytes file, const codecs::JpegHeader& header, MetadataPolicy policy,
               codecs::OutputBytes& jxl, std::string& error) {
  if (policy == MetadataPolicy::KeepAll) return codecs::RecompressJpegAsJxl(file, header, jxl, error);
  // The rows stay as stored, so the blocks keep describing them in the source's orientation.
  const imaging::WrittenPicture stored{header.width, header.height, header.xDpi, header.yDpi, header.orientation};
  const PictureMetadata metadata =
      imaging::MetadataForOutput(header.metadata, ImageFormatOf(kImageJpg).carriesMetadata, stored, policy);
  const std::optional<std::vector<uint8_t>> stream = codecs::JpegWithMetadata(file, metadata);
  if (!stream) {
    error = "JPEG: the file's segments cannot be followed to its end";
    return false;
  }
  // The source's header still fits the rebuilt stream, whose rows are unchanged, and it supplies
  // the orientation when the EXIF block that held it is gone.
  return codecs::RecompressJpegAsJxl(*stream, header, jxl, error);
}

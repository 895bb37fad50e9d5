/*
 * Handles the three blocks independently, so dropping one leaves the others in place; an empty
 * vector means that there is no such block. ReadableMetadata sorts out what cannot be parsed, and
 * MetadataForOutput then adapts the rest to one written picture.
 */
#include "imaging/metadata/MetadataBlocks.h"

#include <cstring>
#include <string_view>

#include "imaging/metadata/IptcRecords.h"
#include "imaging/metadata/XmpForOutput.h"

namespace imaging {
namespace {

constexpr uint8_t kExifMarker[] = {'E', 'x', 'i', 'f', 0, 0};

// A view into the vector, valid only until that is changed or destroyed.
std::string_view Text(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

PictureMetadata ReadableMetadata(PictureMetadata found, ExifFacts& exif) {
  std::vector<uint8_t>& block = found.exif;
  // JPEG's marker, which some WebP and PNG writers copy along with the block.
  if (block.size() >= sizeof kExifMarker && std::memcmp(block.data(), kExifMarker, sizeof kExifMarker) == 0) {
    block.erase(block.begin(), block.begin() + sizeof kExifMarker);
  }
  // The marker has to be gone by now, as offsets in a TIFF structure count from its first byte.
  exif = ReadExifFacts(block);
  if (!exif.readable) block.clear();
  // Writers may close the packet with a terminating zero.
  while (!found.xmp.empty() && found.xmp.back() == 0) found.xmp.pop_back();
  if (!XmpReadable(Text(found.xmp))) found.xmp.clear();
  if (!IptcReadable(found.iptc)) found.iptc.clear();
  return found;
}

PictureMetadata MetadataForOutput(const PictureMetadata& source, const MetadataKinds& kinds,
                                  const WrittenPicture& picture, MetadataPolicy policy) {
  PictureMetadata written;
  if (policy == MetadataPolicy::RemoveAll) return written;
  // Any other policy that gets this far loses the location.
  const bool keepLocation = policy == MetadataPolicy::KeepAll;
  if (kinds.exif && !source.exif.empty()) written.exif = ExifForOutput(source.exif, picture, keepLocation);
  if (kinds.xmp && !source.xmp.empty()) {
    // Without a value written.xmp stays empty, and the picture goes out without a packet.
    if (auto xmp = XmpForOutput(Text(source.xmp), picture, keepLocation)) written.xmp.assign(xmp->begin(), xmp->end());
  }
  if (kinds.iptc && !source.iptc.empty()) {
    written.iptc = keepLocation ? source.iptc : IptcWithoutLocation(source.iptc);
  }
  return written;
}

}  // namespace imaging

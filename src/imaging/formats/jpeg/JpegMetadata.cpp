/*
 * Carries EXIF, XMP and IPTC blocks between libjpeg's marker segments and PictureMetadata. On the
 * reading side KeepMetadataMarkers has to run before jpeg_read_header, because libjpeg discards
 * application segments it was not told to save; ReadJpegMetadata then walks the saved list. On the
 * writing side MetadataSegmentData puts the identifier in front of a block, and both
 * WriteExifAndXmp and WriteIptc go through it, so one size limit holds for them. The same prefix
 * constants serve to recognise, strip and write segments.
 */
#include "imaging/formats/jpeg/JpegMetadata.h"

#include <cstring>
#include <string_view>

#include "imaging/metadata/IptcRecords.h"

namespace codecs {
namespace {

constexpr int kApp0 = JPEG_APP0;
constexpr int kApp1 = JPEG_APP0 + 1;
constexpr int kApp2 = JPEG_APP0 + 2;
constexpr int kApp13 = JPEG_APP0 + 13;
constexpr int kApp14 = JPEG_APP0 + 14;
// The lengths are spelled out because the literals contain NUL bytes, at which a string_view made
// from a bare pointer would stop.
constexpr std::string_view kJfifPrefix{"JFIF\0", 5};
constexpr std::string_view kExifPrefix{"Exif\0\0", 6};
constexpr std::string_view kXmpPrefix{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view kIccPrefix{"ICC_PROFILE\0", 12};
constexpr std::string_view kPhotoshopPrefix{"Photoshop 3.0\0", 14};
constexpr std::string_view kAdobePrefix{"Adobe", 5};
// The segment's 16-bit length field counts its own two bytes, which leaves 65535 - 2 for the data.
constexpr size_t kMaxSegmentData = 65533;

bool StartsWith(std::span<const uint8_t> data, std::string_view prefix) {
  return data.size() >= prefix.size() && std::memcmp(data.data(), prefix.data(), prefix.size()) == 0;
}

// The result points into libjpeg's saved marker, so it must be copied before the decompressor is
// released.
std::span<const uint8_t> After(std::string_view prefix, const jpeg_marker_struct& marker) {
  const std::span<const uint8_t> data(marker.data, marker.data_length);
  return StartsWith(data, prefix) ? data.subspan(prefix.size()) : std::span<const uint8_t>();
}

// The identifier shares the limit with the block: with the 6-byte EXIF prefix, 65527 bytes still
// fit and 65528 give an empty result.
std::vector<uint8_t> SegmentData(std::string_view prefix, std::span<const uint8_t> block) {
  if (block.empty() || block.size() > kMaxSegmentData - prefix.size()) return {};
  std::vector<uint8_t> data(prefix.begin(), prefix.end());
  data.insert(data.end(), block.begin(), block.end());
  return data;
}

void WriteSegment(jpeg_compress_struct& cinfo, int marker, JpegAppSegment kind, const PictureMetadata& metadata) {
  const std::vector<uint8_t> data = MetadataSegmentData(kind, metadata);
  if (data.empty()) return;
  jpeg_write_marker(&cinfo, marker, data.data(), static_cast<unsigned int>(data.size()));
}

}  // namespace

JpegAppSegment KindOfAppSegment(int marker, std::span<const uint8_t> data) {
  if (marker == kApp0 && StartsWith(data, kJfifPrefix)) return JpegAppSegment::kJfif;
  if (marker == kApp1 && StartsWith(data, kExifPrefix)) return JpegAppSegment::kExif;
  if (marker == kApp1 && StartsWith(data, kXmpPrefix)) return JpegAppSegment::kXmp;
  if (marker == kApp2 && StartsWith(data, kIccPrefix)) return JpegAppSegment::kIccProfile;
  if (marker == kApp13 && StartsWith(data, kPhotoshopPrefix)) return JpegAppSegment::kPhotoshop;
  if (marker == kApp14 && StartsWith(data, kAdobePrefix)) return JpegAppSegment::kAdobe;
  return JpegAppSegment::kOther;
}

void KeepMetadataMarkers(jpeg_decompress_struct& cinfo) {
  jpeg_save_markers(&cinfo, kApp1, 0xFFFF);
  jpeg_save_markers(&cinfo, kApp13, 0xFFFF);
}

PictureMetadata ReadJpegMetadata(const jpeg_decompress_struct& cinfo) {
  PictureMetadata metadata;
  // Photoshop splits large resource blocks over consecutive segments.
  std::vector<uint8_t> resources;
  for (jpeg_saved_marker_ptr marker = cinfo.marker_list; marker != nullptr; marker = marker->next) {
    if (marker->marker == kApp1) {
      const auto exif = After(kExifPrefix, *marker);
      const auto xmp = After(kXmpPrefix, *marker);
      // An APP1 segment matches one prefix at most, so at least one of the two spans is empty and
      // its assignment changes nothing.
      if (metadata.exif.empty()) metadata.exif.assign(exif.begin(), exif.end());
      if (metadata.xmp.empty()) metadata.xmp.assign(xmp.begin(), xmp.end());
    } else if (marker->marker == kApp13) {
      const auto part = After(kPhotoshopPrefix, *marker);
      // Joined before parsing, since a resource may begin in one segment and end in the next.
      resources.insert(resources.end(), part.begin(), part.end());
    }
  }
  metadata.iptc = imaging::IptcFromPhotoshopResources(resources);
  return metadata;
}

std::vector<uint8_t> MetadataSegmentData(JpegAppSegment kind, const PictureMetadata& metadata) {
  switch (kind) {
    case JpegAppSegment::kExif:
      return SegmentData(kExifPrefix, metadata.exif);
    case JpegAppSegment::kXmp:
      return SegmentData(kXmpPrefix, metadata.xmp);
    case JpegAppSegment::kPhotoshop:
      // Tested before wrapping, because SegmentData sees only the finished resource and not
      // whether there were records in it.
      if (metadata.iptc.empty()) return {};
      return SegmentData(kPhotoshopPrefix, imaging::PhotoshopIptcResource(metadata.iptc));
    default:
      return {};
  }
}

// libjpeg accepts markers only after compression has started and before the first scanline is
// written.
void WriteExifAndXmp(jpeg_compress_struct& cinfo, const PictureMetadata& metadata) {
  WriteSegment(cinfo, kApp1, JpegAppSegment::kExif, metadata);
  WriteSegment(cinfo, kApp1, JpegAppSegment::kXmp, metadata);
}

void WriteIptc(jpeg_compress_struct& cinfo, const PictureMetadata& metadata) {
  WriteSegment(cinfo, kApp13, JpegAppSegment::kPhotoshop, metadata);
}

}  // namespace codecs

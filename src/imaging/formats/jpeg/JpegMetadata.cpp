#include "imaging/formats/jpeg/JpegMetadata.h"

#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "imaging/metadata/IptcRecords.h"

namespace codecs {
namespace {

constexpr int kApp1 = JPEG_APP0 + 1;
constexpr int kApp13 = JPEG_APP0 + 13;
constexpr std::string_view kExifPrefix{"Exif\0\0", 6};
constexpr std::string_view kXmpPrefix{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view kPhotoshopPrefix{"Photoshop 3.0\0", 14};
constexpr size_t kMaxSegmentData = 65533;

std::span<const uint8_t> After(std::string_view prefix, const jpeg_marker_struct& marker) {
  if (marker.data_length < prefix.size() || std::memcmp(marker.data, prefix.data(), prefix.size()) != 0) return {};
  return {marker.data + prefix.size(), marker.data_length - prefix.size()};
}

void WriteSegment(jpeg_compress_struct& cinfo, int marker, std::string_view prefix, std::span<const uint8_t> data) {
  if (data.empty() || data.size() > kMaxSegmentData - prefix.size()) return;
  std::vector<uint8_t> segment(prefix.begin(), prefix.end());
  segment.insert(segment.end(), data.begin(), data.end());
  jpeg_write_marker(&cinfo, marker, segment.data(), static_cast<unsigned int>(segment.size()));
}

}  // namespace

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
      if (metadata.exif.empty()) metadata.exif.assign(exif.begin(), exif.end());
      if (metadata.xmp.empty()) metadata.xmp.assign(xmp.begin(), xmp.end());
    } else if (marker->marker == kApp13) {
      const auto part = After(kPhotoshopPrefix, *marker);
      resources.insert(resources.end(), part.begin(), part.end());
    }
  }
  metadata.iptc = imaging::IptcFromPhotoshopResources(resources);
  return metadata;
}

void WriteExifAndXmp(jpeg_compress_struct& cinfo, const PictureMetadata& metadata) {
  WriteSegment(cinfo, kApp1, kExifPrefix, metadata.exif);
  WriteSegment(cinfo, kApp1, kXmpPrefix, metadata.xmp);
}

void WriteIptc(jpeg_compress_struct& cinfo, const PictureMetadata& metadata) {
  if (metadata.iptc.empty()) return;
  WriteSegment(cinfo, kApp13, kPhotoshopPrefix, imaging::PhotoshopIptcResource(metadata.iptc));
}

}  // namespace codecs

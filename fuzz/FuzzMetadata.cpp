// libFuzzer entry for the metadata parsers. The first byte picks the parser, the rest is
// its block: an EXIF TIFF structure, an XMP packet, IPTC records, Photoshop resources, or
// a whole TIFF file. What a parser prepares for output must read again as the same kind,
// and what Load learns from an EXIF block stays in range.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "imaging/metadata/ExifBlock.h"
#include "imaging/metadata/ExifFacts.h"
#include "imaging/metadata/ExifForOutput.h"
#include "imaging/metadata/IptcRecords.h"
#include "imaging/metadata/MetadataBlocks.h"
#include "imaging/metadata/TiffFileMetadata.h"
#include "imaging/metadata/XmpForOutput.h"

namespace {

void Exif(std::span<const uint8_t> block) {
  const imaging::ExifFacts facts = imaging::ReadExifFacts(block);
  if (facts.orientation < 1 || facts.orientation > 8) std::abort();
  if (facts.resolution && (facts.resolution->xDpi <= 0 || facts.resolution->yDpi <= 0)) std::abort();
  const imaging::WrittenPicture picture{70000, 3, 300, 300};
  for (bool keepLocation : {true, false}) {
    const auto written = imaging::ExifForOutput(block, picture, keepLocation);
    if (written.empty() != !facts.readable) std::abort();
    if (!written.empty()) {
      const auto again = imaging::ExifBlock::Parse(written);
      if (!again || again->Ifd1() || (!keepLocation && again->Gps())) std::abort();
    }
  }
}

void Xmp(std::span<const uint8_t> block) {
  const std::string_view packet(reinterpret_cast<const char*>(block.data()), block.size());
  const auto written = imaging::XmpForOutput(packet, {1, 2, 72, 72}, false);
  if (written && !imaging::XmpReadable(*written)) std::abort();
}

void Iptc(std::span<const uint8_t> block) {
  const auto kept = imaging::IptcWithoutLocation(block);
  if (!kept.empty() && !imaging::IptcReadable(kept)) std::abort();
  const auto records = imaging::IptcFromPhotoshopResources(block);
  if (!records.empty() && imaging::IptcFromPhotoshopResources(imaging::PhotoshopIptcResource(records)) != records) {
    std::abort();
  }
}

void TiffFile(std::span<const uint8_t> file) {
  imaging::ExifFacts facts;
  const PictureMetadata metadata = imaging::ReadableMetadata(imaging::TiffFileMetadata(file), facts);
  Exif(metadata.exif);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> block(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0: Exif(block); break;
    case 1: Xmp(block); break;
    case 2: Iptc(block); break;
    default: TiffFile(block); break;
  }
  return 0;
}

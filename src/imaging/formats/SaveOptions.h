#pragma once
// What the user chose about the file around the pixels and about its loss: Save applies
// it before every writer, so each writer writes only what it is handed.
#include <cstdint>

// Values as stored in the `Metadata` setting.
enum class MetadataPolicy : uint8_t {
  KeepAll = 0,         // every block the output format can hold
  RemoveLocation = 1,  // the same, less where the picture was taken
  RemoveAll = 2        // no EXIF, XMP or IPTC; the colour profile stays, it decides the colours
};

// The quality of lossy outputs when none is chosen.
inline constexpr uint8_t kDefaultSaveQuality = 90;

struct SaveOptions {
  MetadataPolicy metadata = MetadataPolicy::KeepAll;
  // Of the formats that write some pictures with loss (JPEG, JPEG in TIFF, WebP, AVIF,
  // JPEG XL, JPEG 2000): 1, the smallest file, to 100, the least loss.
  uint8_t quality = kDefaultSaveQuality;
};

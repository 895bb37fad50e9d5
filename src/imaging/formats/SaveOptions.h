#pragma once
// What the user chose about the file around the pixels: Save applies it before every
// writer, so each writer writes only what it is handed.
#include <cstdint>

// Values as stored in the `Metadata` setting.
enum class MetadataPolicy : uint8_t {
  KeepAll = 0,         // every block the output format can hold
  RemoveLocation = 1,  // the same, less where the picture was taken
  RemoveAll = 2        // no EXIF, XMP or IPTC; the colour profile stays, it decides the colours
};

struct SaveOptions {
  MetadataPolicy metadata = MetadataPolicy::KeepAll;
};

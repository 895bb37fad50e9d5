#pragma once
// EXIF for a raw whose own block cannot be had (a raw of no TIFF structure whose preview,
// if any, carries none, or a TIFF-structured one without an Exif directory): what LibRaw
// read from the file's headers, as a little-endian block of IFD0 and an Exif directory.
#include <libraw.h>

#include <cstdint>
#include <vector>

namespace codecs {

// IFD0: description, make, model, software, date and artist; the Exif directory: exposure
// time, f-number, ISO speed, date taken, focal length, lens make and model. Each only
// where LibRaw knows it; empty when it knows none of them.
std::vector<uint8_t> ExifOfRawHeaders(const libraw_data_t& data);

}  // namespace codecs

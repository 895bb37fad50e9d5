#pragma once
// IPTC-IIM records as Photoshop's resource 0x0404 holds them: datasets of a 0x1C marker,
// record number, dataset number and a length (two bytes, or with its high bit set the
// number of bytes of a longer length), then the data.
#include <cstdint>
#include <span>
#include <vector>

namespace imaging {

// True when the records run to the end of the block (zero bytes of padding allowed) with
// every length inside it.
bool IptcReadable(std::span<const uint8_t> records);

// The records without those that say where the picture was taken: the content location's
// code and name (2:26, 2:27), city (2:90), sublocation (2:92), province or state (2:95),
// country code (2:100) and country (2:101).
// Empty when the records are not readable.
std::vector<uint8_t> IptcWithoutLocation(std::span<const uint8_t> records);

// Photoshop's image resources ("8BIM", id, padded name, size, padded data): the data of
// resource 0x0404, or empty.
std::vector<uint8_t> IptcFromPhotoshopResources(std::span<const uint8_t> resources);
// Resource 0x0404 holding `records`.
std::vector<uint8_t> PhotoshopIptcResource(std::span<const uint8_t> records);

}  // namespace imaging

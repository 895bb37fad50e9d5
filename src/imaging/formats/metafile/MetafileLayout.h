#pragma once
// The headers that tell WMF and EMF files apart, on every platform: the Windows reader
// draws what they describe, elsewhere they are only recognised.
#include <cstddef>
#include <cstdint>

#include "imaging/formats/Codecs.h"

namespace codecs {

constexpr size_t kPlaceableHeaderSize = 22;

// An enhanced metafile: its first record is the EMF header carrying " EMF".
bool IsEnhancedMetafile(FileBytes file);
// A placeable WMF: a 22-byte header with the picture's size in front of the WMF records.
bool HasPlaceableHeader(FileBytes file);
// WMF records: memory type 1 or disk type 2, a header of 9 words, version 1 or 3.
bool IsWindowsMetafile(FileBytes records);

}  // namespace codecs

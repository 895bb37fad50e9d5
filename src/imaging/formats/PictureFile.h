#pragma once
// Reading the file a picture is loaded from: its head first, to find the readers whose
// signature it carries, and the whole file only once one of them has claimed it, no
// larger than the formats that claim it can hold. A file of no format costs its head.
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/formats/FileHead.h"
#include "imaging/formats/ImageFormats.h"

// The readers whose signature `head` carries: the entry of `type` first when it has a
// reader, then the others in detection order.
std::vector<const ImageFormat*> ClaimingReaders(const ImageFormat& first, const FileHead& head);

// The whole file into `contents` when a reader claims it (ClaimingReaders with the entry
// of `type` first). Otherwise false with the reason Load gives (kCantOpenFileReason,
// kUnknownFormatReason, or why the file could not be read) and whether a reader
// recognised the file.
bool ReadPictureFile(const std::wstring& path, uint32_t type, std::string& contents, std::string& reason,
                     bool& recognised);

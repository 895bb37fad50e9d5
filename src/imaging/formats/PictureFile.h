#pragma once
// Reading the file a picture is loaded from: its head first, to find the readers whose
// signature it carries, and the whole file only once one of them has claimed it, no
// larger than the formats that claim it can hold. A file of no format costs its head.
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/formats/FileHead.h"
#include "imaging/formats/ImageFormats.h"
#include "platform/Files.h"

// The readers whose signature `head` carries: the entry of `type` first when it has a
// reader, then the others in detection order.
std::vector<const ImageFormat*> ClaimingReaders(const ImageFormat& first, const FileHead& head);

// Why a picture file could not be read: CannotOpen, UnknownFormat (no reader claims it)
// or CannotRead, with the text Load gives, whether a reader had claimed the file, and
// for CannotOpen why it could not be opened.
struct PictureFileFailure {
  ImageError code = ImageError::None;
  std::string reason;
  bool recognised = false;
  platform::OpenFailure open = platform::OpenFailure::None;
};

// The whole file into `contents` when a reader claims it (ClaimingReaders with the entry
// of `type` first); otherwise false with `failure` said.
bool ReadPictureFile(const std::wstring& path, uint32_t type, std::string& contents, PictureFileFailure& failure);

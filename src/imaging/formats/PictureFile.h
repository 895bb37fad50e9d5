#pragma once
// Reading the file a picture is loaded from: its head first, to find the readers whose
// signature it carries, and the whole file only once one of them has claimed it, no
// larger than the formats that claim it can hold. A file of no format costs its head.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imaging/formats/FileHead.h"
#include "imaging/formats/ImageFormats.h"
#include "platform/Files.h"

// Calls `visit` with each reader whose signature `head` carries, the entry of `type` first
// when it has a reader, then the others in detection order, until `visit` returns true.
// A signature is checked only when the walk reaches it: some cost far more than the
// others (the camera raw's asks LibRaw about any JPEG), and a reader that took the file
// leaves the later ones nothing to answer. True when `visit` ended the walk.
bool VisitClaimingReaders(const ImageFormat& first, const FileHead& head,
                          const std::function<bool(const ImageFormat&)>& visit);

// Why a picture file could not be read: CannotOpen, UnknownFormat (no reader claims it)
// or CannotRead, with the text Load gives, whether a reader had claimed the file, and
// for CannotOpen why it could not be opened.
struct PictureFileFailure {
  ImageError code = ImageError::None;
  std::string reason;
  bool recognised = false;
  platform::OpenFailure open = platform::OpenFailure::None;
};

// The whole file into `contents` when a reader claims it (VisitClaimingReaders with the
// entry of `type` first); otherwise false with `failure` said.
bool ReadPictureFile(const std::wstring& path, uint32_t type, std::string& contents, PictureFileFailure& failure);

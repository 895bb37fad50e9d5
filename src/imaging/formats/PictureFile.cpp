/*
 * Finds the readers that recognise a file's head and uses their limits to read the file.
 * ReadPictureFile opens the source, reads the head, runs VisitClaimingReaders with a visitor that
 * only gathers the size limit, then reads the contents. CxImage::Decode repeats the walk over
 * those contents to decode them.
 */
#include "imaging/formats/PictureFile.h"

#include <algorithm>
#include <optional>

#include "imaging/formats/common/DecodeLimits.h"


bool VisitClaimingReaders(const ImageFormat& first, const FileHead& head,
                          const std::function<bool(const ImageFormat&)>& visit) {
  // An entry lacking a reader or a signature never claims a file.
  const auto claims = [&head](const ImageFormat& format) {
    return format.read != nullptr && format.signature != nullptr && format.signature(head);
  };
  if (claims(first) && visit(first)) return true;
  for (const ImageFormat& format : ImageFormats()) {
    // Compared by address, so `first` must be the table's own entry; a copy would be visited
    // twice.
    if (&format != &first && claims(format) && visit(format)) return true;
  }
  return false;
}

namespace {
constexpr char kNotRegularFileReason[] = "Can't read file: not a regular file";
}  // namespace

bool ReadPictureFile(const std::wstring& path, uint32_t type, std::string& contents, PictureFileFailure& failure) {
  contents.clear();
  failure = {};
  platform::ReadableFile source(path);
  if (!source.IsOpen()) {
    failure.code = ImageError::CannotOpen;
    failure.open = source.Failure();
    // A pipe or device is refused before it is opened.
    failure.reason = failure.open == platform::OpenFailure::NotRegularFile ? kNotRegularFileReason
                                                                           : ImageErrorText(failure.code);
    return false;
  }
  std::vector<uint8_t> start;
  const std::optional<FileHead> head = ReadFileHead(source, start);
  if (!head) {
    failure.code = ImageError::CannotRead;
    failure.reason = source.Size() < 0 ? kNotRegularFileReason : "Can't read file";
    return false;
  }
  // The file is read up to the largest size a claiming reader takes: once one takes files
  // of any size the readers further on cannot change it.
  const ImageFormat* firstClaimant = nullptr;
  uint64_t largest = 0;
  VisitClaimingReaders(ImageFormatOf(type), *head, [&](const ImageFormat& format) {
    if (firstClaimant == nullptr) firstClaimant = &format;
    // Claimants limited to 10 MB and 50 MB give 50 MB, so whichever of them decodes the file gets
    // it whole.
    largest = std::max(largest, format.largestFile);
    return largest >= codecs::kLargestPictureFile;
  });
  if (firstClaimant == nullptr) {
    failure.code = ImageError::UnknownFormat;
    failure.reason = ImageErrorText(failure.code);
    return false;
  }
  // Set before the read, so that Load still reports a known format when reading fails.
  failure.recognised = true;
  std::string why;
  if (!source.ReadAll(largest, contents, why)) {
    failure.code = ImageError::CannotRead;
    failure.reason = firstClaimant->name + ": can't read file: " + why;
    return false;
  }
  return true;
}

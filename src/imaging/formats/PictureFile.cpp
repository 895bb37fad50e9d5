#include "imaging/formats/PictureFile.h"

#include <algorithm>
#include <optional>


std::vector<const ImageFormat*> ClaimingReaders(const ImageFormat& first, const FileHead& head) {
  const auto claims = [&head](const ImageFormat& format) {
    return format.read != nullptr && format.signature != nullptr && format.signature(head);
  };
  std::vector<const ImageFormat*> claimants;
  if (claims(first)) claimants.push_back(&first);
  for (const ImageFormat& format : ImageFormats()) {
    if (&format != &first && claims(format)) claimants.push_back(&format);
  }
  return claimants;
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
  const std::vector<const ImageFormat*> claimants = ClaimingReaders(ImageFormatOf(type), *head);
  if (claimants.empty()) {
    failure.code = ImageError::UnknownFormat;
    failure.reason = ImageErrorText(failure.code);
    return false;
  }
  failure.recognised = true;
  uint64_t largest = 0;
  for (const ImageFormat* format : claimants) largest = std::max(largest, format->largestFile);
  std::string why;
  if (!source.ReadAll(largest, contents, why)) {
    failure.code = ImageError::CannotRead;
    failure.reason = claimants.front()->name + ": can't read file: " + why;
    return false;
  }
  return true;
}

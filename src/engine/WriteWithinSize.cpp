#include "engine/WriteWithinSize.h"

#include <string_view>

#include "engine/FileSizeTarget.h"
#include "platform/Files.h"

bool WriteWithinSize(const ConversionOptions& options, uint32_t outputType, const ImageFormat& output,
                     const SaveOptions& saveOptions, CxImage& picture, const CxImage& shrinkFrom,
                     const std::function<void(CxImage&)>& finish, ConversionOutcome& outcome) {
  std::string encodeError;
  const TrialEncoder encode = [&](const SizeTrial& trial) -> std::optional<std::vector<uint8_t>> {
    SaveOptions trialOptions = saveOptions;
    if (trial.quality > 0) trialOptions.quality = static_cast<uint8_t>(trial.quality);
    std::vector<uint8_t> bytes;
    CxImage copy;
    const bool fullSize = trial.width == picture.GetWidth() && trial.height == picture.GetHeight();
    if (!fullSize) {
      copy = shrinkFrom;
      if (!copy.Resample(static_cast<int32_t>(trial.width), static_cast<int32_t>(trial.height), 0)) {
        encodeError = "not enough memory to shrink the picture";
        return std::nullopt;
      }
      finish(copy);
    }
    CxImage& encoded = fullSize ? picture : copy;
    if (!encoded.Encode(outputType, trialOptions, bytes)) {
      encodeError = encoded.GetLastError();
      return std::nullopt;
    }
    return bytes;
  };
  const bool lossy = output.lossy;
  const FileSizeLimits limits{uint64_t{static_cast<uint32_t>(options.maxFileSize)} * 1024,
                              lossy ? options.quality : 0, lossy ? options.minQuality : 0, picture.GetWidth(),
                              picture.GetHeight()};
  FittedFile file = FitFileSize(limits, encode);
  outcome.result = FileOutcome::Failed;
  if (file.encoderFailed && !file.fits) {
    outcome.reason = encodeError;
    return false;
  }
  if (!file.fits) {
    outcome.reason = "does not fit in " + std::to_string(options.maxFileSize) + " KB, even " +
                     (lossy ? "at quality " + std::to_string(options.minQuality) + " and " : std::string("at ")) +
                     std::to_string(limits.smallestSide) + " pixels";
    return false;
  }
  const std::string_view contents(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
  if (!platform::ReplaceFileContents(outcome.outputPath, contents)) {
    outcome.reason = "Can't create file";
    return false;
  }
  outcome.sizeFit = SizeFit{file.chosen.quality, file.chosen.width, file.chosen.height, file.bytes.size(), file.shrunk};
  return true;
}

/*
 * Hands FitFileSize a callback that encodes one trial in memory, then writes the bytes of the file
 * the search settled on. A trial at full size encodes the prepared picture itself; a smaller one
 * encodes a fresh copy of `shrinkFrom` that is resampled and passed through `finish`. The output
 * path is not touched until the search is over, and encodeError carries the reason for a failed
 * trial out of the callback.
 */
#include "engine/WriteWithinSize.h"

#include <algorithm>
#include <string_view>

#include "engine/FileSizeTarget.h"
#include "platform/Files.h"

namespace {

// One side of a frame or page at the trial's scale of the first frame's side: frames of
// an animation share the canvas and so the trial's size; pages of other sizes keep
// their own shape.
int32_t ScaledSide(uint32_t side, uint32_t trialSide, uint32_t firstSide) {
  if (side == firstSide) return static_cast<int32_t>(trialSide);
  // Adding half the divisor rounds to the nearest pixel, and 64 bits keep the product from
  // overflowing. With a first side of 1000 and a trial side of 500, a side of 301 gives (150500 +
  // 500) / 1000 = 151. A very thin page could round to 0, hence the minimum of 1.
  const uint64_t scaled = (uint64_t{side} * trialSide + firstSide / 2) / firstSide;
  return static_cast<int32_t>(std::max<uint64_t>(scaled, 1));
}

// Every frame of `picture` resampled to the trial's size, as the whole animation or
// document is what must fit; false when memory runs out.
bool ShrinkFrames(CxImage& picture, const SizeTrial& trial) {
  // Kept before the loop, since the divisor must stay the original size while the frames are being
  // resampled.
  const uint32_t firstWidth = picture.GetWidth();
  const uint32_t firstHeight = picture.GetHeight();
  for (uint32_t i = 0; i < picture.GetFrameCount(); ++i) {
    CxImage& frame = picture.GetFrame(i);
    if (!frame.Resample(ScaledSide(frame.GetWidth(), trial.width, firstWidth),
                        ScaledSide(frame.GetHeight(), trial.height, firstHeight), 0)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool WriteWithinSize(const ConversionOptions& options, uint32_t outputType, const ImageFormat& output,
                     const SaveOptions& saveOptions, CxImage& picture, const CxImage& shrinkFrom,
                     const std::function<void(CxImage&)>& finish, ConversionOutcome& outcome) {
  std::string encodeError;
  const TrialEncoder encode = [&](const SizeTrial& trial) -> std::optional<std::vector<uint8_t>> {
    SaveOptions trialOptions = saveOptions;
    // A trial with quality 0 keeps the quality from `saveOptions`; the limits below pass 0 for
    // formats that are not lossy.
    if (trial.quality > 0) trialOptions.quality = static_cast<uint8_t>(trial.quality);
    std::vector<uint8_t> bytes;
    CxImage copy;
    const bool fullSize = trial.width == picture.GetWidth() && trial.height == picture.GetHeight();
    if (!fullSize) {
      // Each smaller trial starts again from `shrinkFrom`, so resampling losses do not add up from
      // one trial to the next.
      copy = shrinkFrom;
      if (!ShrinkFrames(copy, trial)) {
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
  // Widened to 64 bits before multiplying, as a limit of 4194304 KB or more would wrap in 32 bits.
  // A limit of 500 KB is 512000 bytes.
  const FileSizeLimits limits{uint64_t{static_cast<uint32_t>(options.maxFileSize)} * 1024,
                              lossy ? options.quality : 0, lossy ? options.minQuality : 0, picture.GetWidth(),
                              picture.GetHeight()};
  FittedFile file = FitFileSize(limits, encode);
  outcome.result = FileOutcome::Failed;
  // A failed trial matters only when no file fits; otherwise the one that fits is still written.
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
  // The caller must have filled in outcome.outputPath.
  if (!platform::ReplaceFileContents(outcome.outputPath, contents)) {
    outcome.reason = "Can't create file";
    return false;
  }
  outcome.sizeFit = SizeFit{file.chosen.quality, file.chosen.width, file.chosen.height, file.bytes.size(), file.shrunk};
  return true;
}

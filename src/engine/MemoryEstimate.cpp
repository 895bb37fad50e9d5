#include "engine/MemoryEstimate.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/ConvertOneFile.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/PictureSize.h"
#include "platform/Files.h"
#include "platform/Memory.h"

namespace {

constexpr uint64_t kBytesPerPixel = 4;  // true colour with an alpha channel
// Writing PNG holds the filtered rows and the compressed stream beside the picture.
constexpr uint64_t kPngWriteCopies = 3;
// libjxl recompressing a JPEG holds its coefficients and its own working copies: 19 to
// 24 bytes per pixel for subsampled photos of 13 to 20 megapixels, 32 for a 4:4:4
// progressive one of 16, as cjxl --lossless_jpeg=1 does too.
constexpr uint64_t kJpegRecompressBytesPerPixel = 36;

}  // namespace

uint64_t DefaultMemoryBudget() { return platform::PhysicalMemoryBytes() / 4; }

namespace {

// What converting a file of `fileSize` bytes that holds `probed` for one output holds at
// its peak.
uint64_t EstimateOutputMemory(const ConversionOptions& options, uint64_t fileSize, const ProbedPicture& probed) {
  const uint64_t pixels = uint64_t{probed.width} * probed.height;
  const uint64_t picture = pixels * kBytesPerPixel;
  const int32_t width = static_cast<int32_t>(std::min<uint32_t>(probed.width, INT32_MAX));
  const int32_t height = static_cast<int32_t>(std::min<uint32_t>(probed.height, INT32_MAX));
  // No pixel is decoded: the file, libjxl's work and the file it makes (most JPEGs are
  // colour ones, and one that libjxl refuses is decoded after all).
  if (probed.type == kImageJpg && OptionsPassJpegData(options, width, height, 24)) {
    return fileSize * 2 + pixels * kJpegRecompressBytesPerPixel;
  }
  const TargetSize target = OutputSize(options, probed.type, width, height);
  const bool resized = target.width > 0 && target.height > 0 && (target.width != width || target.height != height);
  const uint64_t writtenPixels = resized ? uint64_t(target.width) * uint64_t(target.height) : pixels;
  const uint64_t written = writtenPixels * kBytesPerPixel;
  const uint32_t outputType = OutputType(options, probed.type);
  const uint64_t writeCopies = outputType == kImagePng ? kPngWriteCopies : 1;

  const uint64_t decoding = pixels * ImageFormatOf(probed.type).decodingBytesPerPixel;
  const uint64_t encoding = writtenPixels * ImageFormatOf(outputType).encodingBytesPerPixel;
  // Every frame is decoded and held until the picture is written.
  const uint64_t frames = probed.frames;
  const uint64_t loading = fileSize + picture * frames + decoding;
  const uint64_t resizing = resized ? (picture + written) * frames : picture * frames;
  const uint64_t writing = written * (frames + writeCopies) + encoding;
  return std::max({loading, resizing, writing});
}

}  // namespace

uint64_t EstimateConversionMemory(const ConversionOptions& options, const std::wstring& sourcePath) {
  return EstimateConversionMemory(std::span(&options, 1), sourcePath);
}

uint64_t EstimateConversionMemory(std::span<const ConversionOptions> outputs, const std::wstring& sourcePath) {
  // The file is judged as Load judges it: from its head, reading further only where a
  // probe must.
  platform::ReadableFile source(sourcePath);
  if (!source.IsOpen()) return 0;
  std::vector<uint8_t> start;
  const std::optional<FileHead> head = ReadFileHead(source, start);
  if (!head) return 0;
  const ProbedPicture probed = ProbePicture(*head);
  // A file of no format is read no further than its head.
  if (probed.type == kImageNone) return start.size();
  // The outputs of a file may be written at the same time, each from a picture of its
  // own (the last one's is the loaded picture itself, the others' copies of it).
  uint64_t total = 0;
  for (const ConversionOptions& options : outputs) total += EstimateOutputMemory(options, head->FileSize(), probed);
  return total;
}

#include "engine/MemoryEstimate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/ConvertOneFile.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/PictureSize.h"
#include "platform/Files.h"
#include "platform/Memory.h"

namespace {

constexpr uint64_t kBytesPerPixel = 4;  // true colour with an alpha channel
// Pixels guessed per byte of a file whose format states no size we can read: about what
// a photo compresses to, so a file of raw pixels is overestimated rather than under.
constexpr uint64_t kGuessedPixelsPerFileByte = 4;
// Writing PNG holds the filtered rows and the compressed stream beside the picture.
constexpr uint64_t kPngWriteCopies = 3;
// libjxl recompressing a JPEG holds its coefficients and its own working copies: 19 to
// 24 bytes per pixel for subsampled photos of 13 to 20 megapixels, 32 for a 4:4:4
// progressive one of 16, as cjxl --lossless_jpeg=1 does too.
constexpr uint64_t kJpegRecompressBytesPerPixel = 36;

struct FileHead {
  uint64_t size = 0;
  std::vector<uint8_t> bytes;
};

bool ReadHead(const std::wstring& path, FileHead& head) {
  FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) return false;
  head.size = static_cast<uint64_t>(std::max<int64_t>(platform::OpenFileSize(file), 0));
  head.bytes.resize(kPictureProbeBytes);
  head.bytes.resize(std::fread(head.bytes.data(), 1, head.bytes.size(), file));
  std::fclose(file);
  return true;
}

}  // namespace

uint64_t DefaultMemoryBudget() { return platform::PhysicalMemoryBytes() / 4; }

uint64_t EstimateConversionMemory(const ConversionOptions& options, const std::wstring& sourcePath) {
  FileHead head;
  if (!ReadHead(sourcePath, head)) return 0;
  ProbedPicture probed = ProbePicture(head.bytes);
  if (probed.width == 0 || probed.height == 0) {
    const uint64_t side = static_cast<uint64_t>(std::sqrt(static_cast<double>(head.size * kGuessedPixelsPerFileByte)));
    probed.width = probed.height = static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(side, 1), INT32_MAX));
  }
  const uint64_t pixels = uint64_t{probed.width} * probed.height;
  const uint64_t picture = pixels * kBytesPerPixel;
  const int32_t width = static_cast<int32_t>(std::min<uint32_t>(probed.width, INT32_MAX));
  const int32_t height = static_cast<int32_t>(std::min<uint32_t>(probed.height, INT32_MAX));
  // No pixel is decoded: the file, libjxl's work and the file it makes (most JPEGs are
  // colour ones, and one that libjxl refuses is decoded after all).
  if (probed.type == kImageJpg && OptionsPassJpegData(options, width, height, 24)) {
    return head.size * 2 + pixels * kJpegRecompressBytesPerPixel;
  }
  const TargetSize target = OutputSize(options, probed.type, width, height);
  const bool resized = target.width > 0 && target.height > 0 && (target.width != width || target.height != height);
  const uint64_t writtenPixels = resized ? uint64_t(target.width) * uint64_t(target.height) : pixels;
  const uint64_t written = writtenPixels * kBytesPerPixel;
  const uint32_t outputType = OutputType(options, probed.type);
  const uint64_t writeCopies = outputType == kImagePng ? kPngWriteCopies : 1;

  const uint64_t decoding = pixels * ImageFormatOf(probed.type).decodingBytesPerPixel;
  const uint64_t encoding = writtenPixels * ImageFormatOf(outputType).encodingBytesPerPixel;
  const uint64_t loading = head.size + picture + decoding;
  const uint64_t resizing = resized ? picture + written : picture;
  const uint64_t writing = written * (1 + writeCopies) + encoding;
  return std::max({loading, resizing, writing});
}

#pragma once
// Inputs whose header states a picture too large to decode within the fuzzer's memory
// limit. Such a picture is real work, not a fault: a flat JPEG 2000 picture of any size
// takes a few hundred bytes, and decoding 2^28 pixels rightly takes gigabytes. The
// targets pass over them, so that the memory limit keeps catching readers that allocate
// more than the picture their file states. Only sizes a header states count: a size
// guessed from a reader's bound passes nothing over.
#include <cstddef>
#include <cstdint>

#include "imaging/formats/PictureSize.h"

namespace fuzz {

// 2^24 pixels: with the sanitizers' overhead and OpenJPEG's 32-bit samples, about the
// most the 512 MB limit holds.
inline constexpr uint64_t kMaxStatedPixels = uint64_t{1} << 24;

inline bool StatesTooLargeAPicture(const uint8_t* data, size_t size) {
  const ProbedPicture probed = ProbePicture(FileHead(std::span<const uint8_t>(data, size)));
  return probed.stated && uint64_t{probed.width} * probed.height > kMaxStatedPixels;
}

}  // namespace fuzz

#pragma once
// The picture size a file's header states, read from the first bytes of the file
// without decoding anything; false when those bytes do not hold it.
#include <cstdint>
#include <span>

namespace codecs {

bool ProbeBmpSize(std::span<const uint8_t> head, uint32_t& width, uint32_t& height);
bool ProbeGifSize(std::span<const uint8_t> head, uint32_t& width, uint32_t& height);
bool ProbeJpegSize(std::span<const uint8_t> head, uint32_t& width, uint32_t& height);
bool ProbeHeifSize(std::span<const uint8_t> head, uint32_t& width, uint32_t& height);
bool ProbeJp2Size(std::span<const uint8_t> head, uint32_t& width, uint32_t& height);
bool ProbeJpcSize(std::span<const uint8_t> head, uint32_t& width, uint32_t& height);
bool ProbePngSize(std::span<const uint8_t> head, uint32_t& width, uint32_t& height);
bool ProbeWebpSize(std::span<const uint8_t> head, uint32_t& width, uint32_t& height);

}  // namespace codecs

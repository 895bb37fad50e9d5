#pragma once
// The format and size of the picture in a file, as its header states, without decoding
// it: for judging what converting the file will take before it is loaded.
#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/picture/ImageTypes.h"

// How many bytes from the start of a file ProbePicture wants, at most.
inline constexpr size_t kPictureProbeBytes = 64 * 1024;

struct ProbedPicture {
  uint32_t type = kImageNone;  // the format Load would find; kImageNone when none
  uint32_t width = 0;          // both 0 when the format has no probe or it cannot tell
  uint32_t height = 0;
};

// From `head`, the first bytes of a file (all of it when shorter): the format found as
// Load finds it, then the size from that format's probe.
ProbedPicture ProbePicture(std::span<const uint8_t> head);

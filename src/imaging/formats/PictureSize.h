#pragma once
// The format and size of the picture in a file, as its header states, without decoding
// it: for judging what converting the file will take before it is loaded.
#include <cstddef>
#include <cstdint>
#include <string>

#include "imaging/formats/FileHead.h"
#include "imaging/picture/ImageTypes.h"

struct ProbedPicture {
  uint32_t type = kImageNone;  // the format Load would find; kImageNone when none
  // The size the header states or, when the format's probe cannot tell, the largest
  // picture its reader would accept from a file of this size (as a square); 0 x 0 for a
  // file of no format.
  uint32_t width = 0;
  uint32_t height = 0;
  bool stated = false;  // the size is the header's
  // Frames of an animation: those the head shows and, when it shows several, as many
  // again in the same measure over the rest of the file; 1 for a still picture or where
  // no probe can tell.
  uint64_t frames = 1;
};

// The format found as Load finds it (the first whose signature the head carries), then
// the size from that format's probe or its reader's bound, and its frames.
ProbedPicture ProbePicture(const FileHead& head);

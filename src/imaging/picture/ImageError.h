#pragma once
// Why a picture could not be read, changed or written: one code for each kind of failure,
// one text for each code. Callers branch on the code; people read the text, which a
// reader or writer may make more precise ("JPEG: file is truncated").
#include <cstdint>

enum class ImageError : uint8_t {
  None,
  CannotOpen,         // the file cannot be opened
  CannotRead,         // it opened but could not be read whole
  UnknownFormat,      // no reader recognises it
  Damaged,            // a reader recognised it and found it broken
  Truncated,          // ... cut short
  TooLarge,           // ... stating a picture beyond the size limits
  Unsupported,        // ... in a layout the reader does not take
  BadSize,            // a picture of no width or height was asked for
  OutOfMemory,
  NoPicture,          // an empty picture was to be written
  CannotWriteFormat,  // the format is only read
  CannotEncode,       // the writer could not encode this picture
  CannotCreateFile,   // the written file could not be put in place
};

// The text of a code, when nothing more precise is known.
const char* ImageErrorText(ImageError error);

/*
 * Maps each code to a fixed English text in one switch. The texts are string literals, so the
 * returned pointer is never null, stays valid for the whole run and must not be freed.
 */
#include "imaging/picture/ImageError.h"

const char* ImageErrorText(ImageError error) {
  switch (error) {
    case ImageError::None: return "";
    case ImageError::CannotOpen: return "Can't open file";
    case ImageError::CannotRead: return "Can't read file";
    case ImageError::UnknownFormat: return "Decode: Unknown or wrong format";
    case ImageError::Damaged: return "damaged file";
    case ImageError::Truncated: return "file is truncated";
    case ImageError::TooLarge: return "picture too large";
    case ImageError::Unsupported: return "a kind of file this program does not read";
    case ImageError::BadSize: return "a picture needs a width and a height above zero";
    case ImageError::OutOfMemory: return "Out of memory";
    case ImageError::NoPicture: return "there is no picture to write";
    case ImageError::CannotWriteFormat: return "files of this format cannot be written";
    case ImageError::CannotEncode: return "the picture could not be encoded";
    case ImageError::CannotCreateFile: return "Can't create file";
  }
  // Reached only by a value that is none of the enumerators; as the switch has no default label,
  // compilers can warn about a code without a case.
  return "";
}

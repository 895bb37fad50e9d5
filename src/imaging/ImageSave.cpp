// CxImage::Save: encodes into memory, then writes a temporary file beside the target and
// renames it over the target only once it is complete.
#include <cstdio>
#include <new>
#include <string>

#include "imaging/CxImage.h"
#include "imaging/ImageFormats.h"
#include "imaging/codecs/Codecs.h"
#include "platform/Files.h"

namespace {

bool Encode(const CxImage& image, uint32_t type, codecs::OutputBytes& bytes, std::string& error) {
  if (!image.IsValid()) {
    error = "null image!!!";
    return false;
  }
  const ImageFormat& format = ImageFormatOf(type);
  if (format.write == nullptr) {
    error = format.cannotWrite.empty() ? format.name + " files cannot be written" : format.cannotWrite;
    return false;
  }
  try {
    return format.write(image, bytes, error);
  } catch (const std::bad_alloc&) {
    error = "Out of memory";
    return false;
  }
}

// The file appears at `path` complete or not at all; an existing file is replaced in one
// step and stays as it was when anything fails.
bool WriteReplacing(const std::wstring& path, const codecs::OutputBytes& bytes) {
  const std::wstring temporary = platform::TemporaryNameBeside(path);
  FILE* file = platform::OpenFile(temporary, "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  ok = ok && platform::ReplaceFile(temporary, path);
  if (!ok) platform::RemoveFile(temporary);
  return ok;
}

}  // namespace

bool CxImage::Save(const std::wstring& path, uint32_t type) {
  codecs::OutputBytes bytes;
  std::string error;
  if (!Encode(*this, type, bytes, error)) {
    SetLastError(error);
    return false;
  }
  if (!WriteReplacing(path, bytes)) {
    SetLastError("Can't create file");
    return false;
  }
  return true;
}

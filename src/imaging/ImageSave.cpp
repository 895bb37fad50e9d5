// CxImage::Save: encodes into memory, then writes a temporary file beside the target and
// renames it over the target only once it is complete.
#include <cstdio>
#include <new>
#include <string>

#include "imaging/CxImage.h"
#include "imaging/codecs/Codecs.h"
#include "platform/Files.h"

namespace {

struct Writer {
  uint32_t type;
  bool (*encode)(const CxImage&, codecs::OutputBytes&, std::string&);
};

constexpr Writer kWriters[] = {
    {kImageBmp, codecs::EncodeBmp},
    {kImageGif, codecs::EncodeGif},
    {kImageJpg, codecs::EncodeJpeg},
    {kImagePng, codecs::EncodePng},
    {kImageIco, codecs::EncodeIco},
    {kImageTif, codecs::EncodeTiff},
    {kImageTga, codecs::EncodeTga},
    {kImagePcx, codecs::EncodePcx},
    {kImageWbmp, codecs::EncodeWbmp},
    {kImageJp2, codecs::EncodeJp2},
    {kImageJpc, codecs::EncodeJpc},
    {kImagePgx, codecs::EncodePgx},
    {kImagePnm, codecs::EncodePnm},
    {kImageRas, codecs::EncodeRas},
};

bool Encode(const CxImage& image, uint32_t type, codecs::OutputBytes& bytes, std::string& error) {
  if (!image.IsValid()) {
    error = "null image!!!";
    return false;
  }
  if (type == kImageWmf) {
    error = "Save WMF not supported";
    return false;
  }
  for (const Writer& writer : kWriters) {
    if (writer.type != type) continue;
    try {
      return writer.encode(image, bytes, error);
    } catch (const std::bad_alloc&) {
      error = "Out of memory";
      return false;
    }
  }
  error = "Encode: Unknown format";
  return false;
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
